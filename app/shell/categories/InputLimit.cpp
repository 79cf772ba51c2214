#include "app/shell/categories/InputLimit.h"

#include "app/shell/AppGeneral.h"

bool InputLimit::allows(std::string_view text, foundation::text::Range range, std::string_view replacement) const {
  const std::string changed = foundation::text::utf16Substr(text, 0, range.location) + std::string(replacement) +
                              foundation::text::utf16Substr(text, range.end());
  return AppGeneral::lenghtWithString(changed) <= units;
}

std::string InputLimit::cut(std::string_view text, bool chineseInput) const {
  if (AppGeneral::lenghtWithString(text) <= units) return std::string(text);
  const auto keep = static_cast<std::size_t>(chineseInput ? units / 2 : units);
  return foundation::text::utf16Substr(text, 0, keep);
}

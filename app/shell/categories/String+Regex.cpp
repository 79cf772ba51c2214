#include "app/shell/categories/String+Regex.h"

#include "platform/foundation/regex.h"

bool Regex::isMobileNumber(std::string_view text) {
  static const auto regex = foundation::Regex::create(R"(^1\d{10}$)");
  return regex && regex->matchesWhole(text);
}

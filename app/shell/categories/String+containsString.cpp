#include "app/shell/categories/String+containsString.h"

#include "platform/foundation/text.h"

bool containsString::myContainsString(std::string_view text, std::string_view other) {
  return foundation::text::rangeOf(text, other).location != foundation::text::kNotFound;
}

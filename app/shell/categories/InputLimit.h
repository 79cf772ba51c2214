#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/text.h"

// The length limit of an account form's text field, in the weighted units of
// AppGeneral::lenghtWithString (a CJK ideograph counts 2). Any thread.
struct InputLimit {
  std::int64_t units = 0;

  // Whether replacing `range` (UTF-16) of `text` with `replacement` stays within the limit.
  bool allows(std::string_view text, foundation::text::Range range, std::string_view replacement) const;
  // A text still too long after an edit, cut back: after Chinese input to half the limit in
  // UTF-16 units, rounded down (an ideograph counts 2, so that is what fits), else to the
  // limit. A text within the limit comes back as it is.
  std::string cut(std::string_view text, bool chineseInput) const;
};

// The keyboard language of Chinese input.
inline constexpr const char* kChineseInputLanguage = "zh-Hans";

#include "platform/foundation/icu_support.h"

#include <unicode/errorcode.h>

#include <climits>

#include "platform/base/log.h"

namespace foundation::icu_support {

icu::UnicodeString toUnicode(std::string_view utf8) {
  // ICU string lengths are int32_t; a text past 2 GiB is not one the app can hold anyway.
  if (utf8.size() > static_cast<size_t>(INT32_MAX)) utf8 = utf8.substr(0, INT32_MAX);
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool failed(UErrorCode status, const char* operation) {
  if (U_SUCCESS(status)) return false;
  logf("ICU %s failed: %s", operation, u_errorName(status));
  return true;
}

}  // namespace foundation::icu_support

#pragma once

// Shared by the ICU-backed modules of this folder; not part of the platform's public surface.

#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <string>
#include <string_view>

namespace foundation::icu_support {

// Ill-formed UTF-8 becomes U+FFFD, one per maximal ill-formed subsequence, the same
// substitution text::utf16Length counts with.
icu::UnicodeString toUnicode(std::string_view utf8);
std::string toUtf8(const icu::UnicodeString& text);

// True (and logged, naming the operation) when ICU reported a failure.
bool failed(UErrorCode status, const char* operation);

}  // namespace foundation::icu_support

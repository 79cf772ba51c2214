#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers with the phone platform's string semantics. Text is UTF-8 in std::string;
// lengths, offsets and ranges count UTF-16 code units, as every caller's limits and input
// ranges do. Ill-formed UTF-8 counts as U+FFFD, one unit per maximal ill-formed subsequence.
// Everything here is stateless and may be called from any thread.
namespace foundation::text {

inline constexpr size_t kNotFound = std::numeric_limits<size_t>::max();

// A span of UTF-16 units; location is kNotFound when nothing was found.
struct Range {
  size_t location = kNotFound;
  size_t length = 0;

  size_t end() const { return location + length; }
  bool operator==(const Range&) const = default;
};

size_t utf16Length(std::string_view text);

// Well-formed UTF-8 throughout (no stray, overlong or surrogate sequences).
bool isValidUtf8(std::string_view text);

// The text with each byte that belongs to no well-formed sequence replaced by U+FFFD: one per
// byte, so that every bad byte stays visible. Well-formed text comes back unchanged.
std::string validUtf8(std::string_view text);

// The whole characters inside [start, start + length) in UTF-16 units. An end that falls
// inside a surrogate pair drops that character rather than cutting it in half, and so does a
// start; offsets past the end are clamped.
std::string utf16Substr(std::string_view text, size_t start,
                        size_t length = std::numeric_limits<size_t>::max());

// First literal occurrence of `needle`; an empty needle is never found.
Range rangeOf(std::string_view text, std::string_view needle);

// The user-perceived characters (extended grapheme clusters): a flag, a keycap sequence or an
// emoji with its modifiers is one element.
std::vector<std::string> composedCharacters(std::string_view text);

std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);

// Every part between separators, empty ones included: "a,,b" gives "a", "", "b" and the empty
// text gives one empty part. An empty separator gives the text whole.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// Without leading and trailing Unicode white space and line breaks (full-width space included).
std::string trim(std::string_view text);

// Unicode lower case, independent of the user's language.
std::string lowercase(std::string_view text);

// Every non-overlapping occurrence of `from`, left to right; an empty `from` changes nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Runs an ICU transform such as "Han-Latin; Latin-ASCII" (Chinese to toneless pinyin).
// std::nullopt when the transform id is unknown.
std::optional<std::string> transliterate(std::string_view text, std::string_view transform);

}  // namespace foundation::text

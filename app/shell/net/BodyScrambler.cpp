#include "app/shell/net/BodyScrambler.h"

#include <algorithm>

#include "platform/foundation/base64.h"
#include "platform/foundation/text.h"

namespace {

namespace base64 = foundation::base64;
namespace text = foundation::text;

constexpr std::size_t kInnerPrefixLength = 31;
constexpr std::size_t kOuterPrefixLength = 12;

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isBase64Alphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The text with each ill-formed UTF-8 sequence replaced by U+FFFD.
std::string wellFormed(std::string_view bytes) {
  if (isAscii(bytes)) return std::string(bytes);
  return text::fromUtf16(text::toUtf16(bytes));
}

bool isWellFormedUtf8(std::string_view bytes) { return isAscii(bytes) || wellFormed(bytes) == bytes; }

// A filler index past the end puts the filler at the end: only texts too short for the layer
// reach that, and no query of the app is.
std::string withFillers(std::string text, const std::array<std::size_t, 3>& insertions, char filler) {
  for (const std::size_t index : insertions) text.insert(std::min(index, text.size()), 1, filler);
  return text;
}

// Each filler removed moves the later ones one place forward, so the n-th goes from
// insertions[n] - n. Nothing when the text is too short for a removal.
template <class String>
bool removeFillers(String& text, const std::array<std::size_t, 3>& insertions) {
  for (std::size_t n = 0; n < insertions.size(); ++n) {
    const std::size_t at = insertions[n] - n;
    if (at >= text.size()) return false;
    text.erase(at, 1);
  }
  return true;
}

// Indexes count characters. Base64 texts are ASCII, where characters are bytes; anything else
// is counted in UTF-16 units, as every text length of the app is.
std::optional<std::string> withoutFillers(std::string_view text, const std::array<std::size_t, 3>& insertions) {
  if (isAscii(text)) {
    std::string bytes(text);
    if (!removeFillers(bytes, insertions)) return std::nullopt;
    return bytes;
  }
  std::u16string units = text::toUtf16(text);
  if (!removeFillers(units, insertions)) return std::nullopt;
  return text::fromUtf16(units);
}

std::string_view withoutLeadingPrefix(std::string_view text, std::string_view prefix) {
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

std::optional<std::string> textOfBase64(std::string_view encoded) {
  auto bytes = base64::decode(encoded, base64::Strict);
  if (!bytes || !isWellFormedUtf8(*bytes)) return std::nullopt;
  return bytes;
}

bool isPrefix(std::string_view prefix, std::size_t length) {
  return prefix.size() == length && std::all_of(prefix.begin(), prefix.end(), isBase64Alphabet);
}

bool isAscending(const std::array<std::size_t, 3>& insertions) {
  return insertions[0] < insertions[1] && insertions[1] < insertions[2];
}

// The smallest minimum that leaves, after the prefix, a character for the last removal.
std::size_t smallestMinimum(std::string_view prefix, const std::array<std::size_t, 3>& insertions) {
  return prefix.size() + insertions[2] - 2 + 1;
}

}  // namespace

bool ScramblerSettings::isUsable() const {
  return filler > ' ' && filler < 0x7f && isAscending(innerInsertions) && isAscending(outerInsertions) &&
         isPrefix(innerPrefix, kInnerPrefixLength) && isPrefix(outerPrefix, kOuterPrefixLength) &&
         innerMinimumLength >= smallestMinimum(innerPrefix, innerInsertions) &&
         outerMinimumLength >= smallestMinimum(outerPrefix, outerInsertions);
}

std::string BodyScrambler::encode(std::string_view text, const ScramblerSettings& settings) {
  if (text.empty()) return {};
  const std::string middle =
      settings.innerPrefix + withFillers(base64::encode(wellFormed(text)), settings.innerInsertions, settings.filler);
  return settings.outerPrefix + withFillers(base64::encode(middle), settings.outerInsertions, settings.filler);
}

std::optional<std::string> BodyScrambler::decode(std::string_view text, const ScramblerSettings& settings) {
  if (text::utf16Length(text) <= settings.outerMinimumLength) return std::string(text);
  const auto outer = withoutFillers(withoutLeadingPrefix(text, settings.outerPrefix), settings.outerInsertions);
  if (!outer) return std::string(text);
  auto middle = textOfBase64(*outer);
  if (!middle || text::utf16Length(*middle) <= settings.innerMinimumLength) return middle;
  const auto inner = withoutFillers(withoutLeadingPrefix(*middle, settings.innerPrefix), settings.innerInsertions);
  if (!inner) return middle;
  return textOfBase64(*inner);
}

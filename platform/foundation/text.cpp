#include "platform/foundation/text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <map>
#include <memory>

#include "platform/foundation/icu_support.h"

namespace foundation::text {
namespace {

// Walks the text one code point at a time, keeping byte and UTF-16 offsets side by side.
class CodePointCursor {
 public:
  explicit CodePointCursor(std::string_view text) : text_(text) {}

  bool atEnd() const { return byte_ >= text_.size(); }
  size_t byteOffset() const { return byte_; }
  size_t utf16Offset() const { return utf16_; }

  void advance() {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text_.data());
    UChar32 c;
    U8_NEXT_OR_FFFD(bytes, byte_, text_.size(), c);
    utf16_ += U16_LENGTH(c);
  }

 private:
  std::string_view text_;
  size_t byte_ = 0;
  size_t utf16_ = 0;
};

std::unique_ptr<icu::BreakIterator> makeCharacterBreaker() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaker(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (icu_support::failed(status, "character break iterator")) return nullptr;
  return breaker;
}

// Walks the UTF-8 text in place, so the boundaries are byte offsets into `text`.
bool appendClusters(icu::BreakIterator& breaker, std::string_view text, std::vector<std::string>& clusters) {
  UErrorCode status = U_ZERO_ERROR;
  UText utext = UTEXT_INITIALIZER;
  utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
  breaker.setText(&utext, status);
  const bool ok = !icu_support::failed(status, "character breaks");
  if (ok) {
    int32_t from = breaker.first();
    for (int32_t to = breaker.next(); to != icu::BreakIterator::DONE; from = to, to = breaker.next()) {
      clusters.emplace_back(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    }
  }
  // The iterator keeps a shallow copy of the UText, still pointing into `text`: point it at
  // static text before the caller's bytes go away.
  UErrorCode ignored = U_ZERO_ERROR;
  UText nothing = UTEXT_INITIALIZER;
  utext_openUTF8(&nothing, "", 0, &ignored);
  breaker.setText(&nothing, ignored);
  utext_close(&nothing);
  utext_close(&utext);
  return ok;
}

// Building a transliterator compiles its rules, which takes milliseconds; transliterators
// are not safe to share between threads, so each thread keeps its own.
icu::Transliterator* cachedTransliterator(std::string_view id) {
  thread_local std::map<std::string, std::unique_ptr<icu::Transliterator>, std::less<>> cache;
  if (auto found = cache.find(id); found != cache.end()) return found->second.get();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> made(
      icu::Transliterator::createInstance(icu_support::toUnicode(id), UTRANS_FORWARD, status));
  if (icu_support::failed(status, "transliterator") || !made) return nullptr;
  return cache.emplace(std::string(id), std::move(made)).first->second.get();
}

}  // namespace

size_t utf16Length(std::string_view text) {
  CodePointCursor cursor(text);
  while (!cursor.atEnd()) cursor.advance();
  return cursor.utf16Offset();
}

bool isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t at = 0; at < text.size();) {
    UChar32 c;
    U8_NEXT(bytes, at, text.size(), c);
    if (c < 0) return false;
  }
  return true;
}

std::string validUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  std::string valid;
  valid.reserve(text.size() * kReplacement.size());
  for (size_t at = 0; at < text.size();) {
    size_t next = at;
    UChar32 c;
    U8_NEXT(bytes, next, text.size(), c);
    if (c < 0) {
      // Only the first byte is bad for sure: the next may begin a sequence of its own.
      valid += kReplacement;
      ++at;
    } else {
      valid.append(text.substr(at, next - at));
      at = next;
    }
  }
  return valid;
}

std::string utf16Substr(std::string_view text, size_t start, size_t length) {
  const size_t end = length > kNotFound - start ? kNotFound : start + length;
  CodePointCursor cursor(text);
  while (!cursor.atEnd() && cursor.utf16Offset() < start) cursor.advance();
  const size_t firstByte = cursor.byteOffset();
  size_t lastByte = firstByte;
  while (!cursor.atEnd()) {
    cursor.advance();
    if (cursor.utf16Offset() > end) break;
    lastByte = cursor.byteOffset();
  }
  return std::string(text.substr(firstByte, lastByte - firstByte));
}

Range rangeOf(std::string_view text, std::string_view needle) {
  if (needle.empty()) return {};
  const size_t at = text.find(needle);
  if (at == std::string_view::npos) return {};
  return {utf16Length(text.substr(0, at)), utf16Length(needle)};
}

std::vector<std::string> composedCharacters(std::string_view text) {
  std::vector<std::string> characters;
  if (text.empty()) return characters;
  thread_local std::unique_ptr<icu::BreakIterator> breaker = makeCharacterBreaker();
  if (breaker && appendClusters(*breaker, text, characters)) return characters;

  // Without break data the best left is one character per code point.
  characters.clear();
  CodePointCursor cursor(text);
  while (!cursor.atEnd()) {
    const size_t from = cursor.byteOffset();
    cursor.advance();
    characters.emplace_back(text.substr(from, cursor.byteOffset() - from));
  }
  return characters;
}

std::u16string toUtf16(std::string_view text) {
  const icu::UnicodeString converted = icu_support::toUnicode(text);
  return std::u16string(converted.getBuffer(), static_cast<size_t>(converted.length()));
}

std::string fromUtf16(std::u16string_view text) {
  // Lone surrogates become U+FFFD on the way out.
  return icu_support::toUtf8(icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())));
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  if (separator.empty()) return {std::string(text)};
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, from)) {
    parts.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  parts.emplace_back(text.substr(from));
  return parts;
}

std::string trim(std::string_view text) {
  // One forward pass: the kept part runs from the first to the end of the last non-space.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t first = kNotFound;
  size_t last = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    UChar32 c;
    U8_NEXT_OR_FFFD(bytes, at, text.size(), c);
    if (u_isUWhiteSpace(c)) continue;
    if (first == kNotFound) first = start;
    last = at;
  }
  if (first == kNotFound) return {};
  return std::string(text.substr(first, last - first));
}

std::string lowercase(std::string_view text) {
  icu::UnicodeString converted = icu_support::toUnicode(text);
  converted.toLower(icu::Locale::getRoot());
  return icu_support::toUtf8(converted);
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  size_t done = 0;
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, done)) {
    result.append(text.substr(done, at - done)).append(to);
    done = at + from.size();
  }
  result.append(text.substr(done));
  return result;
}

std::optional<std::string> transliterate(std::string_view text, std::string_view transform) {
  icu::Transliterator* transliterator = cachedTransliterator(transform);
  if (!transliterator) return std::nullopt;
  icu::UnicodeString converted = icu_support::toUnicode(text);
  transliterator->transliterate(converted);
  return icu_support::toUtf8(converted);
}

}  // namespace foundation::text

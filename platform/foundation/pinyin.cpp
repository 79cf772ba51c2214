#include "platform/foundation/pinyin.h"

#include <unicode/unistr.h>

#include "platform/foundation/icu_support.h"
#include "platform/foundation/text.h"

namespace foundation::pinyin {

namespace {

constexpr UChar32 kFirstIdeograph = 0x4E00;
constexpr UChar32 kLastIdeograph = 0x9FA6;
constexpr const char* kToPinyin = "Han-Latin; Latin-ASCII";
constexpr const char* kOtherIndex = "#";

bool isAsciiLetter(UChar32 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string upperLetter(UChar32 c) { return std::string(1, static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c)); }

}  // namespace

std::string firstLetter(std::string_view name) {
  if (name.empty()) return "";
  const icu::UnicodeString text = icu_support::toUnicode(name);
  const UChar32 first = text.char32At(0);
  if (isAsciiLetter(first)) return upperLetter(first);
  if (first < kFirstIdeograph || first > kLastIdeograph) return kOtherIndex;
  const auto spelled = text::transliterate(icu_support::toUtf8(icu::UnicodeString(first)), kToPinyin);
  if (!spelled || spelled->empty()) return kOtherIndex;
  const auto initial = static_cast<unsigned char>(spelled->front());
  return isAsciiLetter(initial) ? upperLetter(initial) : kOtherIndex;
}

}  // namespace foundation::pinyin

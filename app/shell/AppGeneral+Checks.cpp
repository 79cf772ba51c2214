#include "app/shell/AppGeneral.h"

#include <optional>

#include "platform/foundation/regex.h"
#include "platform/foundation/text.h"

namespace {

using foundation::Regex;

// The patterns as the server's and the other apps' checks have them, character for character.
constexpr const char* kMobilePattern = R"(^((13[0-9])|(15[^4,\D])|(18[0-9])|(17[0-9])|(14[0-9]))\d{8}$)";
// The "." inside the group matches any character, as it always has.
constexpr const char* kEmailPattern = R"(^[a-z0-9]+([._\-]*[a-z0-9])*@([a-z0-9]+[-a-z0-9]*[a-z0-9]+.){1,63}[a-z0-9]+$)";
constexpr const char* kAmountPattern = R"(^\d{0,7}\.{0,1}\d{0,2}$)";
constexpr const char* kPasswordPattern = R"(^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{6,20}$)";
constexpr const char* kSmsCodePattern = R"(^[@0-9]{6,20}$)";
constexpr const char* kIdeographPattern = "[一-龥]";

bool matchesWhole(const std::optional<Regex>& regex, std::string_view text) {
  return regex && regex->matchesWhole(text);
}

// A cluster whose first unit is a high surrogate: the code point with the next unit.
char32_t supplementary(char16_t high, char16_t low) {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}

bool isEmojiCluster(const std::u16string& units) {
  if (units.empty()) return false;
  const char16_t first = units[0];
  if (first >= 0xD800 && first <= 0xDBFF) {
    if (units.size() < 2) return false;
    const char32_t codePoint = supplementary(first, units[1]);
    return codePoint >= 0x1D000 && codePoint <= 0x1F77F;
  }
  if (units.size() >= 2) return units[1] == 0x20E3;  // a keycap
  return (first >= 0x2100 && first <= 0x27FF) || (first >= 0x2B05 && first <= 0x2B07) ||
         (first >= 0x2934 && first <= 0x2935) || (first >= 0x3297 && first <= 0x3299) || first == 0x2B1B ||
         first == 0x2B1C || first == 0x2B50 || first == 0x2B55 || first == 0x303D || first == 0x3030 ||
         first == 0x00A9 || first == 0x00AE;
}

}  // namespace

bool AppGeneral::isValidPhone(std::string_view value) {
  static const auto mobile = Regex::create(kMobilePattern);
  return matchesWhole(mobile, value);
}

bool AppGeneral::isValidAlipay(std::string_view value) {
  static const auto email = Regex::create(kEmailPattern);
  return isValidPhone(value) || matchesWhole(email, value);
}

bool AppGeneral::isEffectiveFloat(std::string_view text) {
  static const auto amount = Regex::create(kAmountPattern);
  return matchesWhole(amount, text);
}

bool AppGeneral::isValidPassWord(std::string_view text) {
  static const auto password = Regex::create(kPasswordPattern);
  return matchesWhole(password, text);
}

bool AppGeneral::isValidVerificationCocde(std::string_view text) {
  static const auto code = Regex::create(kSmsCodePattern);
  return matchesWhole(code, text);
}

bool AppGeneral::stringContainsEmoji(std::string_view text) {
  for (const std::string& cluster : foundation::text::composedCharacters(text)) {
    if (isEmojiCluster(foundation::text::toUtf16(cluster))) return true;
  }
  return false;
}

std::int64_t AppGeneral::lenghtWithString(std::string_view text) {
  static const auto ideograph = Regex::create(kIdeographPattern);
  const std::size_t ideographs = ideograph ? ideograph->findAll(text).size() : 0;
  return static_cast<std::int64_t>(foundation::text::utf16Length(text) + ideographs);
}

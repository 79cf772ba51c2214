#include "app/shell/categories/CommonTools.h"

#include <algorithm>
#include <optional>

#include "platform/foundation/base64.h"
#include "platform/foundation/format.h"
#include "platform/foundation/regex.h"
#include "platform/foundation/text.h"

namespace {

using foundation::Regex;

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLetters = "QWERTYUIOPLKJHGFDSAZXCVBNMqwertyuioplkjhgfdsazxcvbnm";
constexpr std::string_view kDigitsAndLetters =
    "0123456789QWERTYUIOPLKJHGFDSAZXCVBNMqwertyuioplkjhgfdsazxcvbnm";
constexpr std::string_view kSmsCharacters = "0123456789+";
constexpr std::u16string_view kIllegalCharacters =
    u"/／!！@@#＃$￥%^……&&*＊(（)）——_++|“”:：｛{}｝《<>》?？~～、-；;";

// ASCII sets only: any byte of a multi-byte character falls outside them.
bool allBytesIn(std::string_view text, std::string_view set) {
  return text.find_first_not_of(set) == std::string_view::npos;
}

bool wholeMatch(const std::optional<Regex>& regex, std::string_view text) {
  return regex && regex->matchesWhole(text);
}

bool occursIn(const std::optional<Regex>& regex, std::string_view text) {
  return regex && !regex->findAll(text).empty();
}

}  // namespace

bool CommonTools::isNumberCharaterString(std::string_view text) { return allBytesIn(text, kDigitsAndLetters); }

bool CommonTools::isCharaterString(std::string_view text) { return allBytesIn(text, kLetters); }

bool CommonTools::isNumberString(std::string_view text) { return allBytesIn(text, kDigits); }

bool CommonTools::isValidSmsString(std::string_view text) { return allBytesIn(text, kSmsCharacters); }

bool CommonTools::hasillegalString(std::string_view text) {
  const std::u16string units = foundation::text::toUtf16(text);
  return !units.empty() && std::all_of(units.begin(), units.end(), [](char16_t unit) {
    return kIllegalCharacters.find(unit) != std::u16string_view::npos;
  });
}

bool CommonTools::verifyEmail(std::string_view text) {
  static const auto regex = Regex::create(R"(^[A-Za-z0-9._%+-]+@[A-Za-z0-9._%+-]+\.[A-Za-z0-9._%+-]+$)",
                                          Regex::Options::CaseInsensitive);
  return wholeMatch(regex, text);
}

bool CommonTools::verifyPhone(std::string_view text) {
  static const auto regex = Regex::create("[0-9]{3,}");
  return occursIn(regex, text);
}

bool CommonTools::verifyMobilePhone(std::string_view text) {
  static const auto regex = Regex::create("1[0-9]{10}");
  return wholeMatch(regex, text);
}

std::string CommonTools::cleanPhone(std::string_view phone) {
  for (const std::string_view prefix : {"+86", "0086"}) {
    if (phone.starts_with(prefix)) return std::string(phone.substr(prefix.size()));
  }
  return std::string(phone);
}

std::string CommonTools::getTimeString(std::int64_t seconds) {
  if (seconds >= 3600) {
    return foundation::format("%02lld小时%02lld分%02lld秒", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  }
  if (seconds >= 60) return foundation::format("%02lld分%02lld秒", seconds / 60, seconds % 60);
  return foundation::format("%02lld秒", seconds);
}

CommonTools::ImageType CommonTools::getImageTypeByData(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xD8")) return JPEG;
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return GIF;
  if (bytes.starts_with("BM")) return BMP;
  if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return PNG;
  return Unknown;
}

std::string CommonTools::base64forData(std::string_view bytes) { return foundation::base64::encode(bytes); }

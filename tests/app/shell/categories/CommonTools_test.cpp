/*
 * Runs the text, phone, duration, image-type, Base64 and emoji helpers over tables of inputs and
 * expected results. The helpers are called as static functions without a harness, and just one of
 * them, the emoji converter, keeps state between calls. The tables hold the edge cases callers
 * depend on, such as empty text, full-width characters and near misses.
 */
#include "app/shell/categories/CommonTools.h"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/categories/String+Regex.h"
#include "app/shell/categories/String+containsString.h"

namespace {

using Check = bool (*)(std::string_view);

// One row of the table. The shared function signature lets checks from different classes run in
// the same loop.
struct CheckCase {
  const char* name;
  Check check;
  const char* text;
  bool expected;
};

// Fixes the text searched for, so that the two-argument search fits the one-argument signature.
bool myContains(std::string_view text) { return containsString::myContainsString(text, "小明"); }

TEST(CommonTools, TextChecks) {
  // Some results are easy to misread. The digit and letter checks accept empty text, so callers
  // must test for emptiness themselves. hasillegalString is true only when the whole text consists
  // of characters of the set, so "abc@" gives false. verifyPhone is content with three digits in a
  // row anywhere, while the mobile checks want the entire text to be 11 digits starting with 1.
  const CheckCase cases[] = {
      {"digits and letters", CommonTools::isNumberCharaterString, "abcXYZ019", true},
      {"digits and letters: empty", CommonTools::isNumberCharaterString, "", true},
      {"digits and letters: underscore", CommonTools::isNumberCharaterString, "abc_1", false},
      {"digits and letters: full-width", CommonTools::isNumberCharaterString, "ａｂｃ", false},
      {"letters", CommonTools::isCharaterString, "QWErty", true},
      {"letters: a digit", CommonTools::isCharaterString, "QWE1", false},
      {"letters: accented", CommonTools::isCharaterString, "café", false},
      {"digits", CommonTools::isNumberString, "0123456789", true},
      {"digits: empty", CommonTools::isNumberString, "", true},
      {"digits: blank", CommonTools::isNumberString, "12 3", false},
      {"digits: full-width", CommonTools::isNumberString, "１２３", false},
      {"sms", CommonTools::isValidSmsString, "+8613800138000", true},
      {"sms: minus", CommonTools::isValidSmsString, "-1", false},
      {"illegal: all of the set", CommonTools::hasillegalString, "@#￥%……&*（）——+", true},
      {"illegal: full-width question", CommonTools::hasillegalString, "？；：", true},
      {"illegal: empty", CommonTools::hasillegalString, "", false},
      {"illegal: letters with one of the set", CommonTools::hasillegalString, "abc@", false},
      {"illegal: Chinese", CommonTools::hasillegalString, "你好", false},
      {"email", CommonTools::verifyEmail, "Li.Ming_1@Mail.Example.COM", true},
      {"email: plus and percent", CommonTools::verifyEmail, "a+b%c@x.cn", true},
      {"email: no at", CommonTools::verifyEmail, "li.ming.example.com", false},
      {"email: no dot after at", CommonTools::verifyEmail, "li@example", false},
      {"email: blank", CommonTools::verifyEmail, "li ming@example.com", false},
      {"phone: three digits among letters", CommonTools::verifyPhone, "call ab123cd", true},
      {"phone: two digits", CommonTools::verifyPhone, "1a2b3", false},
      {"mobile: 11 digits from 1", CommonTools::verifyMobilePhone, "13800138000", true},
      {"mobile: 10 digits", CommonTools::verifyMobilePhone, "1380013800", false},
      {"mobile: 12 digits", CommonTools::verifyMobilePhone, "138001380001", false},
      {"mobile: starts with 2", CommonTools::verifyMobilePhone, "23800138000", false},
      {"mobile: inside a text", CommonTools::verifyMobilePhone, "tel 13800138000", false},
      {"Regex mobile", Regex::isMobileNumber, "15912345678", true},
      {"Regex mobile: trailing newline", Regex::isMobileNumber, "15912345678\n", false},
      {"Regex mobile: plus", Regex::isMobileNumber, "+8615912345", false},
      {"contains", myContains, "我是小明呀", true},
      {"contains: no", myContains, "我是小红", false},
      {"contains: empty text", myContains, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.text);
    EXPECT_EQ(c.check(c.text), c.expected);
  }
  EXPECT_FALSE(containsString::myContainsString("abc", "")) << "an empty text is never found";
}

// Only +86 or 0086 at the very start is removed. A bare 86 stays, since it may be part of the
// number, and so does a +86 further in.
TEST(CommonTools, CleanPhoneTakesOffALeadingCountryCodeOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"+8613800138000", "13800138000"}, {"008613800138000", "13800138000"},
      {"13886001380", "13886001380"},    {"138+86001380", "138+86001380"},
      {"86138", "86138"},                {"", ""},
  };
  for (const auto& [phone, cleaned] : cases) EXPECT_EQ(CommonTools::cleanPhone(phone), cleaned) << phone;
}

// Hours are not folded into days: 90061 = 25 * 3600 + 61, which reads as 25 hours, 1 minute and 1
// second. Units that would lead with zero are left out below a minute and below an hour.
TEST(CommonTools, DurationTexts) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "00秒"},          {59, "59秒"},          {60, "01分00秒"},
      {3599, "59分59秒"},   {3600, "01小时00分00秒"}, {90061, "25小时01分01秒"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(CommonTools::getTimeString(seconds), text) << seconds;
}

TEST(CommonTools, ImageTypesFromTheFirstBytes) {
  // The PNG entry is built with an explicit length because it contains zero bytes, at which a
  // plain literal would end. Cut-off signatures and the empty string must give Unknown and not be
  // read past their end.
  const std::pair<std::string, CommonTools::ImageType> cases[] = {
      {"\xFF\xD8\xFF\xE0", CommonTools::JPEG},
      {"GIF89a...", CommonTools::GIF},
      {"GIF87a", CommonTools::GIF},
      {"GIF88a", CommonTools::Unknown},
      {"BM\x36\x00", CommonTools::BMP},
      {std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), CommonTools::PNG},
      {"\x89PNG\r\n", CommonTools::Unknown},
      {"\xFF", CommonTools::Unknown},
      {"", CommonTools::Unknown},
  };
  for (const auto& [bytes, type] : cases) EXPECT_EQ(CommonTools::getImageTypeByData(bytes), type) << bytes;
}

TEST(CommonTools, Base64PadsToWholeGroups) {
  EXPECT_EQ(CommonTools::base64forData(""), "");
  EXPECT_EQ(CommonTools::base64forData("f"), "Zg==");
  EXPECT_EQ(CommonTools::base64forData("fo"), "Zm8=");
  EXPECT_EQ(CommonTools::base64forData("foo"), "Zm9v");
  // The bytes fb ff 00 split into the six-bit values 62, 63, 60 and 0, which covers both symbols
  // of the alphabet. The length of 3 keeps the final zero byte in the input.
  EXPECT_EQ(CommonTools::base64forData(std::string("\xfb\xff\0", 3)), "+/8A");
}

TEST(CommonTools, EmojiPanelIdsGiveTheirPrivateUseCharacter) {
  EXPECT_EQ(CommonTools::getExpressionById(0), "\uE415");
  EXPECT_EQ(CommonTools::getExpressionById(2), "\uE057");
  EXPECT_EQ(CommonTools::getExpressionById(170), "\uE537");
  // 171 is one past the highest id checked above and -1 is below zero; both give the same
  // character as 1 and 50 instead of failing.
  for (const int id : {1, 50, 171, -1}) EXPECT_EQ(CommonTools::getExpressionById(id), "\uE056") << id;
}

TEST(CommonTools, EmojiTextGoesThroughTheChatConverter) {
  // Another test of this binary may have registered chat, which installs its converter.
  CommonTools::setEmojiConverter({});
  EXPECT_EQ(CommonTools::getExpressionStrById(0), "\uE415") << "unconverted until chat installs its converter";
  std::string given;
  // The converter is shared by the whole process and this one holds a reference to a local string,
  // so it has to be removed before the test returns.
  CommonTools::setEmojiConverter([&given](std::string_view text) {
    given = text;
    return std::string("😄");
  });
  EXPECT_EQ(CommonTools::getExpressionStrById(0), "😄");
  EXPECT_EQ(given, "\uE415");
  CommonTools::setEmojiConverter({});
}

}  // namespace

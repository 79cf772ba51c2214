#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell/AppGeneral.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/remote_config.h"
#include "platform/testing/harness.h"
#include "platform/ui/screen.h"

namespace {

using foundation::Value;

TEST(AppGeneralChecks, PatternsMatchTheWholeText) {
  using Check = bool (*)(std::string_view);
  struct Case {
    const char* name;
    Check check;
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"phone 150", AppGeneral::isValidPhone, "15012345678", true},
      {"phone 154", AppGeneral::isValidPhone, "15412345678", false},
      {"phone 120", AppGeneral::isValidPhone, "12012345678", false},
      {"phone of 10 digits", AppGeneral::isValidPhone, "1501234567", false},
      {"phone 147", AppGeneral::isValidPhone, "14712345678", true},
      {"phone empty", AppGeneral::isValidPhone, "", false},
      {"payout mobile", AppGeneral::isValidAlipay, "13812345678", true},
      {"payout e-mail", AppGeneral::isValidAlipay, "zhang.san@mail.example.com", true},
      {"payout upper case", AppGeneral::isValidAlipay, "Zhang@example.com", false},
      {"payout no at sign", AppGeneral::isValidAlipay, "zhang.example.com", false},
      {"amount empty", AppGeneral::isEffectiveFloat, "", true},
      {"amount 7.2", AppGeneral::isEffectiveFloat, "1234567.89", true},
      {"amount of 10 digits", AppGeneral::isEffectiveFloat, "1234567890", false},
      {"amount 3 decimals", AppGeneral::isEffectiveFloat, "1.234", false},
      {"amount two points", AppGeneral::isEffectiveFloat, "1..2", false},
      {"password digits", AppGeneral::isValidPassWord, "123456", false},
      {"password letters", AppGeneral::isValidPassWord, "abcdef", false},
      {"password mixed", AppGeneral::isValidPassWord, "abc123", true},
      {"password of 5", AppGeneral::isValidPassWord, "abc12", false},
      {"password of 21", AppGeneral::isValidPassWord, "abc123abc123abc123abc", false},
      {"password with a blank", AppGeneral::isValidPassWord, "abc 123", false},
      {"code digits", AppGeneral::isValidVerificationCocde, "123456", true},
      {"code with an at sign", AppGeneral::isValidVerificationCocde, "@12345", true},
      {"code of 5", AppGeneral::isValidVerificationCocde, "12345", false},
      {"emoji face", AppGeneral::stringContainsEmoji, "hi 😀", true},
      {"emoji keycap", AppGeneral::stringContainsEmoji, "1\u20E3", true},
      {"emoji in the symbol block", AppGeneral::stringContainsEmoji, "\u263A", true},
      {"emoji copyright", AppGeneral::stringContainsEmoji, "\u00A9", true},
      {"emoji wide star", AppGeneral::stringContainsEmoji, "\u2B50", true},
      {"emoji none in Chinese", AppGeneral::stringContainsEmoji, "你好abc", false},
      {"emoji past the range", AppGeneral::stringContainsEmoji, "\U0001F9D0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(c.text), c.valid) << c.name;
}

TEST(AppGeneralChecks, IdeographsCountTwice) {
  EXPECT_EQ(AppGeneral::lenghtWithString("a中"), 3);
  EXPECT_EQ(AppGeneral::lenghtWithString("ab"), 2);
  EXPECT_EQ(AppGeneral::lenghtWithString("中文"), 4);
  EXPECT_EQ(AppGeneral::lenghtWithString("😀"), 2) << "UTF-16 units";
}

// 2016-03-01 10:00:00.9 +08:00 unless a test moves on.
class Toolbox : public ::testing::Test {
 protected:
  Toolbox() {
    shell::registerClasses();
    h.advance(0.9);
  }
  testkit::Harness h;
};

TEST_F(Toolbox, RelativeTimesPastAndFuture) {
  struct Case {
    const char* moment;
    const char* text;
  };
  const Case cases[] = {
      {"2016-03-01 10:00:04", "刚刚"},
      {"2016-03-01 09:59:01", "59秒前"},
      {"2016-03-0/1 09:59:01", "59秒前"},
      {"2016-03-01 09:58:02", "一分钟前"},
      {"2016-03-01 09:58:00", "2分钟前"},
      {"2016-03-01 08:30:00", "一小时前"},
      {"2016-02-29 10:01:00", "23小时前"},
      {"2016-02-29 08:00:00", "02-29"},
      {"2016-03-02 12:00:00", "03-02"},
      {"2015-12-31 23:00:00", "2015-12-31"},
      {"not a date", "刚刚"},
  };
  for (const auto& c : cases) EXPECT_EQ(AppGeneral::timeAgo(c.moment), c.text) << c.moment;
  h.advance(5 * 86400);
  EXPECT_EQ(AppGeneral::timeAgo("2016-03-05 08:00:00"), "昨天 08:00");
}

TEST_F(Toolbox, SecondsToAMomentAgesAndTheUnixTime) {
  EXPECT_EQ(AppGeneral::dateReductionofdate("2016-03-01 10:01:00"), 60) << "from now cut to the second";
  EXPECT_EQ(AppGeneral::dateReductionofdate("2016-03-01 09:00:00"), -3600);
  EXPECT_EQ(AppGeneral::dateReductionofdate("2016-03-01"), 0);
  EXPECT_EQ(AppGeneral::getPerSonAge(""), "未知");
  EXPECT_EQ(AppGeneral::getPerSonAge("2015-03-02"), "0岁") << "a year ago tomorrow";
  EXPECT_EQ(AppGeneral::getPerSonAge("1990-03-01"), "26岁");
  EXPECT_EQ(AppGeneral::getPerSonAge("2020-01-01"), "0岁");
  EXPECT_EQ(AppGeneral::getUnixStr(), "1456797600");
}

TEST_F(Toolbox, PerDayKeysFollowTheLocalDate) {
  auto model = UserModel::modelObjectWithDictionary(Value{{"user_id", 10086}});
  UserModel::reloadWithModel(*model);
  EXPECT_EQ(AppGeneral::getCurrentDate(), "10086_2016-03-01");
  EXPECT_EQ(AppGeneral::getShakeTag(), "10086_SHAKECOUNT_2016-03-01");
  EXPECT_EQ(AppGeneral::getHouseTag(), "10086_2016-03-01_HOUSE_COUNT");
  h.advance(14 * 3600);
  EXPECT_EQ(AppGeneral::getCurrentDate(), "10086_2016-03-02") << "local midnight has passed";
}

TEST_F(Toolbox, NumbersAndTexts) {
  EXPECT_EQ(AppGeneral::setStrValue(0), "0");
  EXPECT_EQ(AppGeneral::setStrValue(0.001), "0");
  EXPECT_EQ(AppGeneral::setStrValue(3.5), "3.50");
  EXPECT_EQ(AppGeneral::setStrValue(12), "12");
  EXPECT_EQ(AppGeneral::getpercent("12"), "12%");
  EXPECT_EQ(AppGeneral::getpercent("12.00"), "12%");
  EXPECT_EQ(AppGeneral::getpercent("12.50"), "12.50%");
  EXPECT_EQ(AppGeneral::getpercent("3.00%"), "3%");
  EXPECT_EQ(AppGeneral::getDistance(0), "未知");
  EXPECT_EQ(AppGeneral::getDistance(999.999), "1000.00 m");
  EXPECT_EQ(AppGeneral::getDistance(1000), "1.00 km");
  EXPECT_EQ(AppGeneral::arrayTags(""), std::nullopt);
  EXPECT_EQ(AppGeneral::arrayTags("a,,b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(AppGeneral::dictionaryWithJsonString(AppGeneral::dictionaryToJson(Value{{"k", "中"}, {"n", 1}})),
            (Value{{"k", "中"}, {"n", 1}}));
  EXPECT_EQ(AppGeneral::dictionaryWithJsonString("{"), std::nullopt);
}

TEST_F(Toolbox, DisplayLookups) {
  EXPECT_EQ(AppGeneral::getHousePicWithKind("2", 0), "chiniese_1");
  EXPECT_EQ(AppGeneral::getHousePicWithKind("1", 15), "modern_11");
  EXPECT_EQ(AppGeneral::getHousePicWithKind("3", 5), "european_5");
  EXPECT_EQ(AppGeneral::getHousePicWithKind("4", 5), "(null)5");
  EXPECT_EQ(AppGeneral::dicUserWithLevel(0, 0),
            (Value{{"KEY_IMG_LEVEL", "lv1"}, {"KEY_IMG_VIP", "vip_list"}, {"KEY_NAMECOLOR_TYPE", "3c3f41"}}));
  EXPECT_EQ(foundation::get(AppGeneral::dicUserWithLevel(7, 1), "KEY_NAMECOLOR_TYPE"), "ff0000");
  struct Gap {
    std::int64_t count, index;
    std::optional<std::pair<const char*, const char*>> gaps;
  };
  const Gap gaps[] = {
      {1, 0, {{"20", "20"}}}, {3, 0, {{"20", "5"}}}, {3, 1, {{"5", "5"}}}, {3, 2, {{"5", "20"}}}, {3, 3, std::nullopt}};
  for (const auto& g : gaps) {
    const auto record = AppGeneral::getStateWithAllNum(g.count, g.index);
    ASSERT_EQ(record.has_value(), g.gaps.has_value()) << g.count << " " << g.index;
    if (!record) continue;
    EXPECT_EQ(foundation::get(*record, "KEY_START_FLOAT"), g.gaps->first);
    EXPECT_EQ(foundation::get(*record, "KEY_END_FLOAT"), g.gaps->second);
  }
  EXPECT_EQ(AppGeneral::ProportionDevice(), 1);
  ui::Screen::main().setSizeForTest({375, 667});
  EXPECT_EQ(AppGeneral::ProportionDevice(), 375.0 / 320);
}

TEST_F(Toolbox, TheAssistantAccountComesFromTheRemoteConfiguration) {
  EXPECT_EQ(AppGeneral::MarIMVoipNum(), "8000000000000001");
  services::RemoteConfig::shared().set("IMDetails", R"({"voipID":"8000000000000777","isCloseIM":0})");
  EXPECT_EQ(AppGeneral::MarIMVoipNum(), "8000000000000777");
}

TEST_F(Toolbox, TheLineSpacingHelpersShareOneParagraphStyle) {
  const std::string text = "一段足够长的文字一段足够长的文字一段足够长的文字";
  const double plain = AppGeneral::sizeAutoline(text, 14, 100);
  EXPECT_GT(AppGeneral::sizeAutoline(text, 14, 100, 6), plain);
  const auto first = AppGeneral::attributeString("a", 5);
  const auto second = AppGeneral::attributeString("b", 8);
  EXPECT_EQ(first.runs().at(0).attributes.paragraph, second.runs().at(0).attributes.paragraph);
  EXPECT_EQ(first.runs().at(0).attributes.paragraph->lineSpacing, 8) << "the latest spacing shows everywhere";
}

TEST_F(Toolbox, ThePeerCacheKeepsTheNonEmptyTextsAcrossRestarts) {
  AppGeneral::storePersonHeadUrl("http://img.example.com/1.jpg", "", "2", "s1");
  foundation::UserDefaults::standard().reloadForTest();
  EXPECT_EQ(AppGeneral::dicWithSessionID("s1"),
            (Value{{"sid", "s1"}, {"url", "http://img.example.com/1.jpg"}, {"sex", "2"}}));
  EXPECT_EQ(AppGeneral::dicWithSessionID("s2"), std::nullopt);
}

TEST_F(Toolbox, TheShareTokenIsTheScrambledQuery) {
  auto model = UserModel::modelObjectWithDictionary(Value{{"user_id", "10086"}});
  UserModel::reloadWithModel(*model);
  const std::string token = AppGeneral::getBase64ShareType("3");
  EXPECT_EQ(AppGeneral::decodingGTM(token), "appid=10001&version=1.0&userid=10086&sharetype=3&time=1456797600");
}

}  // namespace

#include "app/shell/AppSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/AppGeneral.h"
#include "platform/base/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/shared.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

using foundation::Value;

class Settings : public Shell {
 protected:
  void TearDown() override {
    foundation::setLogSink({});
    Shell::TearDown();
  }

  void installOverrides(const Value& overrides) {
    writeBundleFile("AppSettings.plist", foundation::plist::write(overrides));
  }

  void captureLog() {
    logged_.clear();
    foundation::setLogSink([this](std::string_view line) { logged_.emplace_back(line); });
  }

  std::vector<std::string> logged_;
};

// Usable constants other than the built-in ones.
Value otherScrambler() {
  return Value{{"Filler", "z"},
               {"InnerInsertions", Value::array({2, 4, 6})},
               {"OuterInsertions", Value::array({3, 9, 27})},
               {"InnerPrefix", "abcdefghijklmnopqrstuvwxyz01234"},
               {"OuterPrefix", "ABCDEFGHIJKL"},
               {"InnerMinimumLength", 40},
               {"OuterMinimumLength", 50}};
}

TEST_F(Settings, BuiltInConstantsAreUsable) {
  const AppSettings defaults = AppSettings::defaults();
  EXPECT_TRUE(defaults.scrambler.isUsable());
  EXPECT_EQ(defaults.aes128FixedIV.size(), 16u);
  EXPECT_EQ(AppSettings::current()->scrambler.innerPrefix, defaults.scrambler.innerPrefix)
      << "no resource: the defaults are in force";
}

TEST_F(Settings, TheBundleResourceOverridesTheDefaults) {
  installOverrides(Value{{"Scrambler", otherScrambler()}, {"AES128", Value{{"FixedIV", "0123456789abcdef"}}}});
  const auto current = AppSettings::current();
  EXPECT_EQ(current->scrambler.filler, 'z');
  EXPECT_EQ(current->scrambler.outerInsertions, (std::array<std::size_t, 3>{3, 9, 27}));
  EXPECT_EQ(current->scrambler.outerPrefix, "ABCDEFGHIJKL");
  EXPECT_EQ(current->scrambler.outerMinimumLength, 50u);
  EXPECT_EQ(current->aes128FixedIV, "0123456789abcdef");

  const std::string scrambled = AppGeneral::encodingGTM("appid=10001&version=2.0");
  EXPECT_TRUE(scrambled.starts_with("ABCDEFGHIJKL"));
  EXPECT_EQ(AppGeneral::decodingGTM(scrambled), "appid=10001&version=2.0");
}

TEST_F(Settings, PartialOverridesKeepTheOtherDefaults) {
  installOverrides(Value{{"Scrambler", Value{{"Filler", "#"}}}});
  const auto current = AppSettings::current();
  EXPECT_EQ(current->scrambler.filler, '#');
  EXPECT_EQ(current->scrambler.innerPrefix, AppSettings::defaults().scrambler.innerPrefix);
  EXPECT_EQ(current->aes128FixedIV, AppSettings::defaults().aes128FixedIV);
}

TEST_F(Settings, UnusableOverridesLeaveTheirGroupAtTheDefaultsWithoutLoggingValues) {
  struct Case {
    const char* name;
    const char* key;
    Value value;
  };
  const Case cases[] = {
      {"empty filler", "Filler", ""},
      {"two-character filler", "Filler", "zz"},
      {"blank filler", "Filler", " "},
      {"equal insertions", "InnerInsertions", Value::array({2, 2, 6})},
      {"descending insertions", "OuterInsertions", Value::array({27, 9, 3})},
      {"two insertions", "OuterInsertions", Value::array({3, 9})},
      {"negative insertion", "InnerInsertions", Value::array({-1, 4, 6})},
      {"short prefix", "InnerPrefix", "abc"},
      {"prefix outside Base64", "OuterPrefix", "ABCDEFGHIJK="},
      {"minimum too small for the removals", "OuterMinimumLength", 12 + 25},
      {"text for a number", "InnerMinimumLength", "40"},
      {"number for a text", "OuterPrefix", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Value scrambler = otherScrambler();
    scrambler[c.key] = c.value;
    installOverrides(Value{{"Scrambler", scrambler}, {"AES128", Value{{"FixedIV", "0123456789abcdef"}}}});
    foundation::resetShared();
    captureLog();

    const auto current = AppSettings::current();
    EXPECT_EQ(current->scrambler.outerPrefix, AppSettings::defaults().scrambler.outerPrefix);
    EXPECT_EQ(current->scrambler.filler, AppSettings::defaults().scrambler.filler);
    EXPECT_EQ(current->aes128FixedIV, "0123456789abcdef") << "the other group still applies";
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("Scrambler"), std::string::npos);
    EXPECT_EQ(logged_[0].find("ABCDEFGHIJKL"), std::string::npos);
  }

  for (const char* iv : {"short", "0123456789abcdefg", "0123456789abcdé"}) {
    SCOPED_TRACE(iv);
    installOverrides(Value{{"AES128", Value{{"FixedIV", iv}}}});
    foundation::resetShared();
    captureLog();
    EXPECT_EQ(AppSettings::current()->aes128FixedIV, AppSettings::defaults().aes128FixedIV);
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_EQ(logged_[0].find(iv), std::string::npos);
  }
}

TEST_F(Settings, TheServiceAccountsComeFromTheBundleWhole) {
  const Value accounts{{"AppKey", "0123456789abcdef01234567"}, {"WeChatAppId", "wx1234"},
                       {"WeChatAppSecret", "s3cr3t-wechat"},  {"QQAppId", "100200"},
                       {"QQAppKey", "s3cr3t-qq"},             {"GuideWebHost", "https://guide.example.com/"},
                       {"WeChatApiHost", "https://wx.example.com/"}};
  installOverrides(Value{{"Services", accounts}});
  const auto current = AppSettings::current();
  EXPECT_EQ(current->services.appKey, "0123456789abcdef01234567");
  EXPECT_EQ(current->services.weChatAppSecret, "s3cr3t-wechat");
  EXPECT_EQ(current->services.guideWebHost, "https://guide.example.com/");
  EXPECT_EQ(current->services.weChatApiHost, "https://wx.example.com/");
  EXPECT_EQ(current->services.appStoreId, AppSettings::defaults().services.appStoreId) << "absent keys keep theirs";

  for (const Value& key : {Value("0123456789ABCDEF01234567"), Value("0123"), Value(12)}) {
    SCOPED_TRACE(key.dump());
    Value unusable = accounts;
    unusable["AppKey"] = key;
    installOverrides(Value{{"Services", unusable}});
    foundation::resetShared();
    captureLog();
    EXPECT_EQ(AppSettings::current()->services.weChatAppSecret, AppSettings::defaults().services.weChatAppSecret);
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("Services"), std::string::npos);
    EXPECT_EQ(logged_[0].find("s3cr3t"), std::string::npos);
  }
}

TEST_F(Settings, TheApplicationServerComesFromTheBundleWithoutLoggingTheSalt) {
  const Value hosts = Value::array({"https://a.example.com/", "https://b.example.com/api/", "http://c/", "http://d/"});
  installOverrides(Value{{"AppServer", Value{{"Hosts", hosts}, {"ChecksumSalt", "s3cr3t-0123456789ab"}}}});
  const auto current = AppSettings::current();
  EXPECT_EQ(current->appServer.hosts[1], "https://b.example.com/api/");
  EXPECT_EQ(current->appServer.checksumSalt, "s3cr3t-0123456789ab");
  EXPECT_EQ(AppSettings::defaults().appServer.hosts[0], "http://127.0.0.1:18081/") << "the loopback server's";

  const Value unusable[] = {
      Value{{"Hosts", Value::array({"http://a/", "http://b/", "http://c/"})}},
      Value{{"Hosts", Value::array({"http://a/", "http://b/", "http://c/", "http://d"})}},
      Value{{"Hosts", Value::array({"http://a/", "http://b/", "http://c/", 4})}},
      Value{{"ChecksumSalt", "s3cr3t-short"}},
  };
  for (const Value& group : unusable) {
    SCOPED_TRACE(group.dump());
    installOverrides(Value{{"AppServer", group}});
    foundation::resetShared();
    captureLog();
    EXPECT_EQ(AppSettings::current()->appServer.hosts, AppSettings::defaults().appServer.hosts);
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("AppServer"), std::string::npos);
    EXPECT_EQ(logged_[0].find("s3cr3t"), std::string::npos);
  }
}

TEST_F(Settings, TheOfferWallAccountComesFromTheBundleWithoutLoggingTheSecret) {
  const AppSettings::OfferWall defaults = AppSettings::defaults().offerWall;
  EXPECT_EQ(defaults.appId, "e5c1d7f3b9a2c4e6");
  EXPECT_EQ(defaults.appSecret, "f6d2e8a4c0b3d5f7");

  installOverrides(Value{{"OfferWall", Value{{"AppId", "wall-1"}, {"AppSecret", "s3cr3t-wall"}}},
                         {"Services", Value{{"ShareWebHost", "https://share.example.com"}}}});
  auto current = AppSettings::current();
  EXPECT_EQ(current->offerWall.appId, "wall-1");
  EXPECT_EQ(current->offerWall.appSecret, "s3cr3t-wall");
  EXPECT_EQ(current->offerWall.host, defaults.host) << "absent keys keep theirs";
  EXPECT_EQ(current->services.shareWebHost, "https://share.example.com");

  installOverrides(Value{{"OfferWall", Value{{"AppId", "wall-2"}, {"AppSecret", 7}}}});
  foundation::resetShared();
  captureLog();
  current = AppSettings::current();
  EXPECT_EQ(current->offerWall.appId, defaults.appId) << "the group stays whole";
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_NE(logged_[0].find("OfferWall"), std::string::npos);
  EXPECT_EQ(logged_[0].find(defaults.appSecret), std::string::npos);
}

TEST_F(Settings, SetCurrentReplacesUntilTheProcessEnds) {
  AppSettings custom = AppSettings::defaults();
  custom.aes128FixedIV = "fedcba9876543210";
  AppSettings::setCurrent(custom);
  EXPECT_EQ(AppSettings::current()->aes128FixedIV, "fedcba9876543210");
  foundation::resetShared();
  EXPECT_EQ(AppSettings::current()->aes128FixedIV, AppSettings::defaults().aes128FixedIV);
}

}  // namespace

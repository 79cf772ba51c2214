#include <gtest/gtest.h>

#include "platform/foundation/shared.h"
#include "platform/services/analytics.h"
#include "platform/services/feedback.h"
#include "platform/services/remote_config.h"
#include "platform/services/share.h"
#include "platform/services/social_login.h"
#include "platform/services/update_checker.h"

namespace {

using foundation::Value;
using namespace services;

class OutsideServices : public ::testing::Test {
 protected:
  void TearDown() override { foundation::resetShared(); }
};

TEST_F(OutsideServices, SettingsLastUntilTheReset) {
  RemoteConfig::shared().update("key");
  RemoteConfig::shared().set("ScoreJson", R"({"isOpen":1})");
  Analytics::shared().start("key");
  Analytics::shared().event("login");
  Analytics::shared().event("share");
  Feedback::shared().setAppKey("key");
  InstalledApps::shared().set(SocialApp::QQ, true);

  EXPECT_EQ(RemoteConfig::shared().value("ScoreJson"), R"({"isOpen":1})");
  EXPECT_EQ(RemoteConfig::shared().value("CloseVersion"), "");
  EXPECT_EQ(Analytics::shared().events(), (std::vector<std::string>{"login", "share"}));
  EXPECT_TRUE(Share::shared().isInstalled(SocialApp::QQ));
  EXPECT_FALSE(SocialLogin::shared().isInstalled(SocialApp::WeChat));

  foundation::resetShared();
  EXPECT_EQ(RemoteConfig::shared().value("ScoreJson"), "");
  EXPECT_EQ(RemoteConfig::shared().appKey(), "");
  EXPECT_TRUE(Analytics::shared().events().empty());
  EXPECT_EQ(Feedback::shared().appKey(), "");
  EXPECT_FALSE(Share::shared().isInstalled(SocialApp::QQ));
}

TEST_F(OutsideServices, UpdateAnswersGoToTheOldestCheck) {
  auto& checker = UpdateChecker::shared();
  EXPECT_FALSE(checker.answerUpdate(Value{}));
  std::vector<Value> answers;
  checker.check("key", "App Store", [&](const Value& release) { answers.push_back(release); });
  checker.check("key", "App Store", {});
  checker.check("key", "App Store", [&](const Value& release) { answers.push_back(release); });
  ASSERT_EQ(checker.checks().size(), 3u);
  EXPECT_EQ(checker.checks()[0].channel, "App Store");

  EXPECT_TRUE(checker.answerUpdate({{"update", "YES"}, {"version", "2.1"}}));
  EXPECT_TRUE(checker.answerUpdate({{"update", "NO"}})) << "a check without an answer block is answered too";
  EXPECT_TRUE(checker.answerUpdate(Value{}));
  EXPECT_FALSE(checker.answerUpdate(Value{}));
  EXPECT_EQ(answers, (std::vector<Value>{{{"update", "YES"}, {"version", "2.1"}}, Value{}}));
}

TEST_F(OutsideServices, SharesAndLoginsAreAnsweredInOrder) {
  std::vector<int> shareCodes;
  Share::shared().share(ShareTarget::WeChatFriend, {"标题", "正文", "http://velqo/s?t=1", "logo"},
                        [&](int code) { shareCodes.push_back(code); });
  Share::shared().share(ShareTarget::QQFriend, {}, [&](int code) { shareCodes.push_back(code); });
  ASSERT_EQ(Share::shared().shares().size(), 2u);
  EXPECT_EQ(Share::shared().shares()[0].content.url, "http://velqo/s?t=1");
  EXPECT_TRUE(Share::shared().completeShare(kSocialSucceeded));
  EXPECT_TRUE(Share::shared().completeShare(-1));
  EXPECT_FALSE(Share::shared().completeShare(kSocialSucceeded));
  EXPECT_EQ(shareCodes, (std::vector<int>{200, -1}));

  std::vector<std::pair<int, SocialAccount>> logins;
  SocialLogin::shared().login(SocialApp::WeChat,
                              [&](int code, const SocialAccount& a) { logins.emplace_back(code, a); });
  EXPECT_EQ(SocialLogin::shared().logins(), (std::vector<SocialApp>{SocialApp::WeChat}));
  EXPECT_TRUE(SocialLogin::shared().completeLogin(kSocialSucceeded, {"u1", "token", "open"}));
  EXPECT_FALSE(SocialLogin::shared().completeLogin(kSocialSucceeded));
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0], std::make_pair(200, SocialAccount{"u1", "token", "open"}));
}

TEST_F(OutsideServices, CallbackLinksAreKnownByTheirScheme) {
  Share::shared().setWeChat("wxd930ea5d5a258f4f", "secret", "http://velqo/redirect");
  Share::shared().setQQ("100424468", "qqkey", "http://velqo/redirect");
  SocialLogin::shared().registerApp("wxd930ea5d5a258f4f", "demo 2.0");
  const struct {
    const char* url;
    bool share;
    bool login;
  } cases[] = {
      {"wxd930ea5d5a258f4f://oauth?code=1", false, false},
      {"wxwxd930ea5d5a258f4f://oauth?code=1", true, true},
      {"WXWXD930EA5D5A258F4F://pay", true, true},
      {"tencent100424468://qzapp", true, false},
      {"tencent1004244680://qzapp", false, false},
      {"mqq://", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Share::shared().handleOpenURL(c.url), c.share);
    EXPECT_EQ(SocialLogin::shared().handleOpenURL(c.url), c.login);
  }
}

}  // namespace

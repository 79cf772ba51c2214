/*
 * Drives the quick-login buttons of the login screen from the tap to the result, with one loopback
 * server answering for both the app's server and WeChat. A test prepares the accounts it needs in
 * the profile handlers, opens the screen and passes an outside account to quickLogin, which taps
 * the button and completes the outside login by hand. The outcome is read from the requests
 * received, the user model, the navigation stack and the alerts. The WeChat road asks WeChat for
 * the open and union ids before the app's own login, while the QQ road goes straight to it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/account/profile/EditPersonInfoVC.h"
#include "app/account/login/LoginViewController.h"
#include "app/shell/AppSettings.h"
#include "demo/appserver/account/ProfileHandlers.h"
#include "platform/services/installed_apps.h"
#include "platform/services/share.h"
#include "platform/services/social_login.h"
#include "platform/testing/find.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "tests/app/account/account_fixture.h"

namespace {

using demo::ServerReply;
using foundation::Value;
using services::SocialAccount;
using services::SocialApp;
using services::SocialLogin;

// The login screen with QQ and WeChat installed and WeChat's API on the loopback server.
class QuickLogin : public AccountScreens {
 protected:
  void SetUp() override {
    AccountScreens::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    profiles = demo::ProfileHandlers::install(*loopback, accounts);
    // The current settings are copied, given the loopback host and put back whole, so the other
    // settings keep their values.
    AppSettings settings = *AppSettings::current();
    settings.services.weChatApiHost = loopback->hosts()[0];
    AppSettings::setCurrent(std::move(settings));
    install(true, true);
  }

  // The two flags live in different shared objects, so every call sets both and no case inherits a
  // flag from the one before.
  void install(bool qq, bool weChat) {
    AppGeneral::sharedInstance()->setIsInstallQQ(qq);
    services::InstalledApps::shared().set(SocialApp::WeChat, weChat);
  }

  // Null means no panel, no match for the id, or a match that is not a button, so a test can use
  // the result to check that a button is absent.
  std::shared_ptr<ui::Button> quickButton(LoginViewController& login, const char* image) {
    if (!login.viewBottom()) return nullptr;
    auto found = testkit::findAllIn(*login.viewBottom(), testkit::byAccessibilityId(image));
    return found.empty() ? nullptr : std::dynamic_pointer_cast<ui::Button>(found.front());
  }

  // Taps the panel's button and answers the outside login.
  void quickLogin(LoginViewController& login, const char* image, int code, const SocialAccount& account) {
    auto button = quickButton(login, image);
    ASSERT_TRUE(button);
    h.tap(button);
    // The outside login is answered here by hand. It has to follow the tap, which starts the login
    // that is being completed, and settle then lets the requests it causes finish.
    ASSERT_TRUE(SocialLogin::shared().completeLogin(code, account));
    settle();
  }

  std::shared_ptr<demo::ProfileHandlers> profiles;
};

// The expected positions centre a lone button as 60 points wide and a pair as 160 points, with QQ
// on the left and WeChat 100 points further right. On a screen 320 points wide that gives x = 130
// for one button, and 80 and 180 for two.
TEST_F(QuickLogin, ThePanelShowsTheInstalledApps) {
  const double width = ui::Screen::main().bounds().width();
  struct Case {
    bool qq, weChat;
    double qqX, weChatX;  // -1: no button
  } cases[] = {
      {false, false, -1, -1},
      {true, false, (width - 60) / 2, -1},
      {false, true, -1, (width - 60) / 2},
      {true, true, (width - 160) / 2, (width - 160) / 2 + 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "qq " << c.qq << ", wechat " << c.weChat);
    install(c.qq, c.weChat);
    auto login = openLogin(LoginViewController::kStyleRoot);
    settle();
    // With neither app installed there is no panel at all, so the frame checks below would have
    // nothing to read.
    if (!c.qq && !c.weChat) {
      EXPECT_FALSE(login->viewBottom());
      continue;
    }
    ASSERT_TRUE(login->viewBottom());
    const ui::Rect panel = login->viewBottom()->frame();
    EXPECT_EQ(panel.height(), 100);
    EXPECT_GE(panel.origin.y, login->btnForget()->frame().maxY() + 10);
    // The content is at least 10 points taller than the screen and grows past that when the panel
    // ends lower. With a screen height of 568, a panel ending at 540 gives 578 and one ending at
    // 600 gives 600.
    EXPECT_EQ(login->scrollow()->contentSize().height,
              std::max(ui::Screen::main().bounds().height() + 10, panel.maxY()));
    auto qq = quickButton(*login, "qqlogin");
    auto weChat = quickButton(*login, "weixinlogin");
    EXPECT_EQ(bool(qq), c.qqX >= 0);
    EXPECT_EQ(bool(weChat), c.weChatX >= 0);
    if (qq) {
      EXPECT_EQ(qq->frame().origin.x, c.qqX);
    }
    if (weChat) {
      EXPECT_EQ(weChat->frame().origin.x, c.weChatX);
    }
  }
}

TEST_F(QuickLogin, AWeChatLoginAsksWeChatThenLogsIn) {
  // The two entries form a chain: wx-token leads to WeChat's answer, and the union id in that
  // answer leads to user 700 on the app's server.
  profiles->addWeChatUser("wx-token", {{"openid", "wx-open"}, {"unionid", "wx-union"}, {"sex", 1}});
  profiles->addOutsideAccount("wx-union", {{"user_id", "700"}, {"nick_name", "微微"}});
  auto login = openLogin(LoginViewController::kStyleRoot);
  settle();
  quickLogin(*login, "weixinlogin", services::kSocialSucceeded, {"wx-user", "wx-token", "wx-open"});

  const auto asked = received("sns/userinfo");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "GET");
  EXPECT_EQ(asked[0].param("access_token"), "wx-token");
  EXPECT_EQ(asked[0].param("openid"), "wx-open");
  const auto sent = received(kWXLoginPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("open_id"), "wx-open");
  // The union id appears nowhere in the outside account, so finding it here proves that WeChat's
  // answer was used. The sex 1 comes from the same answer.
  EXPECT_EQ(sent[0].param("union_id"), "wx-union");
  EXPECT_EQ(sent[0].param("regist_sex"), "1");
  EXPECT_FALSE(sent[0].has("token"));
  EXPECT_EQ(sent[0].param("lat"), "0");

  EXPECT_TRUE(UserModel::logInState());
  EXPECT_TRUE(defaults().boolFor(kLoginThirdPlatformKey));
  EXPECT_EQ(UserModel::psw(), "") << "no password is kept for an outside account";
  EXPECT_EQ(UserModel::sharedInstance()->userID(), "700");
  EXPECT_EQ(chat->logIns, 1);
}

TEST_F(QuickLogin, AWeChatRoadWithoutAnOpenIdStops) {
  // WeChat refuses the login; then WeChat's answer has no usable open id, or no answer at all.
  profiles->addWeChatUser("zero", {{"openid", "0"}, {"unionid", "u"}, {"sex", 1}});
  profiles->addWeChatUser("empty", {{"openid", ""}, {"unionid", "u"}, {"sex", 1}});
  auto login = openLogin(LoginViewController::kStyleRoot);
  settle();
  // The refused login ends before WeChat is asked, so the three requests counted further down
  // belong to the three tokens alone.
  quickLogin(*login, "weixinlogin", -2, {});
  EXPECT_TRUE(received("sns/userinfo").empty());
  // Each outside account carries the open id "open", which must not take the place of the one
  // WeChat's answer lacks.
  for (const char* token : {"zero", "empty", "unknown"}) {
    quickLogin(*login, "weixinlogin", services::kSocialSucceeded, {"u", token, "open"});
  }
  EXPECT_EQ(received("sns/userinfo").size(), 3u);
  EXPECT_TRUE(received(kWXLoginPath).empty());
  EXPECT_EQ(h.overlays().onScreenCount(), 0u) << "nothing is shown";
}

TEST_F(QuickLogin, AQQLoginSendsTheAccountAsTheServerTakesIt) {
  profiles->addOutsideAccount("qq-user", {{"user_id", "800"}});
  auto login = openLogin(LoginViewController::kStylePresented);
  settle();
  AppGeneral::sharedInstance()->setToken("t0k");
  services::LocationManager::deliverFix({30, 120});
  // No user id: no login.
  quickLogin(*login, "qqlogin", services::kSocialSucceeded, {"", "qq-token", "qq-open"});
  EXPECT_TRUE(received(kQQLoginPath).empty());

  quickLogin(*login, "qqlogin", 0, {"qq-user", "qq-token", "qq-open"});
  const auto sent = received(kQQLoginPath);
  ASSERT_EQ(sent.size(), 1u);
  // QQ's values go out under shifted names: the second one, qq-token, as open_id and the first,
  // qq-user, as union_id. The third, qq-open, is in neither. No sex is known on this road, so "0"
  // is sent.
  EXPECT_EQ(sent[0].param("open_id"), "qq-token");
  EXPECT_EQ(sent[0].param("union_id"), "qq-user");
  EXPECT_EQ(sent[0].param("regist_sex"), "0");
  EXPECT_EQ(sent[0].param("token"), "t0k");
  EXPECT_EQ(sent[0].param("lat"), "30");
  EXPECT_EQ(sent[0].param("lng"), "120");
  EXPECT_TRUE(defaults().boolFor(kLoginThirdPlatformKey));
  EXPECT_EQ(chat->logIns, 1) << "one communication login";
  EXPECT_EQ(received(kOnlineStatePath).size(), 1u);
}

TEST_F(QuickLogin, ANewAccountWithASexOpensTheFormAtOnce) {
  // No account is registered for new-union, so the profile has to be completed first. The sex 2 in
  // WeChat's answer spares the question, and the form opens without an alert and without a
  // recorded login.
  profiles->addWeChatUser("wx-token", {{"openid", "wx-open"}, {"unionid", "new-union"}, {"sex", 2}});
  auto login = openLogin(LoginViewController::kStyleRoot);
  settle();
  quickLogin(*login, "weixinlogin", services::kSocialSucceeded, {"wx-user", "wx-token", "wx-open"});
  auto form = std::dynamic_pointer_cast<EditPersonInfoVC>(stack->topViewController());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->sex(), 2);
  EXPECT_TRUE(form->isThird());
  EXPECT_EQ(form->snsAccount(), (SocialAccount{"wx-user", "wx-token", "wx-open"}));
  EXPECT_FALSE(UserModel::logInState());
  EXPECT_FALSE(h.alertShowing());
}

TEST_F(QuickLogin, ANewAccountWithoutASexChoosesItOnce) {
  auto login = openLogin(LoginViewController::kStyleRoot);
  settle();
  quickLogin(*login, "qqlogin", 0, {"qq-new", "qq-token", "qq-open"});
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().view().message(), kChooseSexText);
  // A second answer 204 while the alert is up does not show it twice.
  quickLogin(*login, "qqlogin", 0, {"qq-new", "qq-token", "qq-open"});
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  // The choice 女 becomes sex 2, the same number a WeChat answer would have brought, and the form
  // opens with it.
  h.alert().click("女");
  auto form = std::dynamic_pointer_cast<EditPersonInfoVC>(stack->topViewController());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->sex(), 2);
  EXPECT_TRUE(form->isThird());
  EXPECT_EQ(form->snsAccount().userId, "qq-new");
}

TEST_F(QuickLogin, AFailedServerLoginSaysItTimedOut) {
  auto login = openLogin(LoginViewController::kStyleRoot);
  settle();
  // The failure is scripted for the next request on this path, so it has to be in place before the
  // tap. The third-platform flag must stay off, because no login took place.
  profiles->scriptNext(kQQLoginPath, ServerReply::raw("", 500));
  quickLogin(*login, "qqlogin", 0, {"qq-user", "qq-token", "qq-open"});
  EXPECT_TRUE(h.overlays().showing(kLoginTimeoutText));
  EXPECT_FALSE(UserModel::logInState());
  EXPECT_FALSE(defaults().boolFor(kLoginThirdPlatformKey));
}

}  // namespace

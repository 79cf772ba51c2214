#include <gtest/gtest.h>

#include "app/account/profile/EditPersonInfoVC.h"
#include "app/account/login/LoginViewController.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/screens/CusTabBarController.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

using foundation::Value;


class Session : public Screens {
 protected:
  std::shared_ptr<LoginViewController> rootLogin() {
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(
        AppDelegate::shareInstance()->window()->rootViewController());
    return stack ? std::dynamic_pointer_cast<LoginViewController>(stack->topViewController()) : nullptr;
  }

  std::shared_ptr<EditPersonInfoVC> presentedForm() {
    auto tabs = AppGeneral::rootTabBar();
    auto presented =
        tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController()) : nullptr;
    return presented ? std::dynamic_pointer_cast<EditPersonInfoVC>(presented->topViewController()) : nullptr;
  }
};

TEST_F(Session, LogoutEndsTheStayAndTwiceIsHarmless) {
  start(true);
  defaults().set(kLoginThirdPlatformKey, "qq");
  defaults().set(kUserDefaultUsernameKey, "10086");
  UserModel::setPsw("abc123");
  auto model = UserModel::modelObjectWithDictionary(Value{{"user_id", "10086"}});
  UserModel::reloadWithModel(*model);
  ASSERT_TRUE(AppGeneral::sharedInstance()->isOnlineTimerRunning());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    AppGeneral::LogOut();
    h.runUntilIdle();
    EXPECT_FALSE(UserModel::logInState());
    EXPECT_TRUE(defaults().object(kLoginThirdPlatformKey).is_null());
    EXPECT_EQ(DemoGlobalClass::sharedInstance()->userName(), "") << "the communication account is forgotten";
    EXPECT_FALSE(AppGeneral::sharedInstance()->isOnlineTimerRunning());
    ASSERT_TRUE(rootLogin());
    EXPECT_EQ(rootLogin()->logInStytle(), 3);
    EXPECT_EQ(UserModel::sharedInstance()->userID(), "10086") << "the archived user stays for the next login";
    EXPECT_EQ(UserModel::psw(), "abc123");
  }
  h.advance(AppGeneral::kOnlineReportInterval * 2);
  EXPECT_TRUE(stateReports().empty()) << "logout itself reports nothing, and the timer is gone";
}

TEST_F(Session, TheOnlineTimerReportsEvery360SecondsUntilLogout) {
  start(true);
  h.notifications().clear();
  h.advance(AppGeneral::kOnlineReportInterval);
  auto& first = server.expect(kOnlineStatePath);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.host, 2);
  EXPECT_EQ(first.paramValues(), (Value{{"state", "1"},
                                        {"online_kind", "1"},
                                        {"push_opened", "1"},
                                        {"appid", "10001"},
                                        {"version", "2.0.1"},
                                        {"time", "1456797960"}}));
  first.reply({{"result", 1}});
  h.runUntilIdle();
  ASSERT_EQ(h.notifications().count(kNotificationRefreshHomeList), 1u);
  EXPECT_EQ(h.notifications().last(kNotificationRefreshHomeList)->object, "4") << "keep the sex filter";

  h.advance(AppGeneral::kOnlineReportInterval);
  auto& second = server.expect(kOnlineStatePath);
  ASSERT_TRUE(second);
  second.reply({{"result", 0}, {"msg", "忙"}});
  h.runUntilIdle();
  EXPECT_EQ(h.notifications().count(kNotificationRefreshHomeList), 1u) << "only a success reloads the home list";
  EXPECT_FALSE(h.overlays().showing("忙")) << "a quiet path";

  AppGeneral::LogOut();
  h.advance(AppGeneral::kOnlineReportInterval * 3);
  EXPECT_EQ(stateReports(), (std::vector<std::string>{"1", "1"}));
}

TEST_F(Session, ATickThatFindsTheUserLoggedOutStopsTheTimer) {
  start(true);
  defaults().remove(kLoginStateKey);
  h.advance(AppGeneral::kOnlineReportInterval);
  EXPECT_TRUE(stateReports().empty());
  EXPECT_FALSE(AppGeneral::sharedInstance()->isOnlineTimerRunning());
}

TEST_F(Session, ARestartWhileLoggedOutStopsTheOldTimerAndStartsNone) {
  start(true);
  defaults().remove(kLoginStateKey);
  AppGeneral::sharedInstance()->reStartTimer();
  EXPECT_FALSE(AppGeneral::sharedInstance()->isOnlineTimerRunning());
  h.advance(AppGeneral::kOnlineReportInterval * 2);
  EXPECT_TRUE(stateReports().empty());
}

TEST_F(Session, ReportsCarryTheNotificationSwitchAndTheLastCompletionAnswers) {
  start(true);
  auto general = AppGeneral::sharedInstance();
  general->setIsClosePush(true);
  AppGeneral::userOffline();
  std::vector<std::string> answered;
  general->userOnlineKind(2, [&](const Value&, const auto&) { answered.push_back("first"); });
  general->userOnlineKind(1, [&](const Value&, const auto&) { answered.push_back("second"); });

  const auto sent = server.sent(kOnlineStatePath);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].param("state"), "0");
  EXPECT_EQ(sent[0].param("online_kind"), "1");
  EXPECT_EQ(sent[1].param("state"), "1");
  EXPECT_EQ(sent[1].param("online_kind"), "2");
  for (const auto& report : sent) EXPECT_EQ(report.param("push_opened"), "0");

  server.expect(kOnlineStatePath).reply({{"result", 1}});
  server.expect(kOnlineStatePath).reply({{"result", 1}});
  server.expect(kOnlineStatePath).reply({{"result", 1}});
  h.runUntilIdle();
  EXPECT_EQ(answered, (std::vector<std::string>{"second", "second"})) << "one completion is kept, the last one";
}

TEST_F(Session, TheOnlineCompletionIsLetGoOnceNoReportWaits) {
  start(true);
  auto general = AppGeneral::sharedInstance();
  auto screen = std::make_shared<int>(0);
  general->userOnlineKind(2, [screen](const Value&, const auto&) { ++*screen; });
  general->userOnlineKind(1, [screen](const Value&, const auto&) { ++*screen; });
  std::weak_ptr<int> held = screen;
  screen.reset();
  server.expect(kOnlineStatePath).reply({{"result", 1}});
  h.runUntilIdle();
  EXPECT_FALSE(held.expired()) << "a report still waits";
  server.expect(kOnlineStatePath).reply({{"result", 1}});
  h.runUntilIdle();
  EXPECT_TRUE(held.expired()) << "the completion and what it holds are gone";
}

TEST_F(Session, TheSilentLoginStoresOnlyTheLoginFlag) {
  start(false);
  AppGeneral::loginWithPhone("13800138000", "e99a18c428cb38d5f260853678922e03");
  auto& refused = server.expect("velqo/login/");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused.param("mobile"), "13800138000");
  EXPECT_EQ(refused.param("pwd"), "e99a18c428cb38d5f260853678922e03");
  EXPECT_FALSE(refused.has("token")) << "no push token yet";
  refused.reply({{"result", 0}, {"msg", "密码错误"}});
  h.runUntilIdle();
  EXPECT_FALSE(UserModel::logInState());
  EXPECT_TRUE(h.overlays().showing("密码错误")) << "the client's own toast";

  AppGeneral::sharedInstance()->setToken("a1b2c3");
  AppGeneral::loginWithPhone("13800138000", "e99a18c428cb38d5f260853678922e03");
  auto& accepted = server.expect("velqo/login/");
  EXPECT_EQ(accepted.param("token"), "a1b2c3");
  accepted.reply({{"result", 1}, {"user_id", "10086"}, {"nick_name", "小明"}});
  h.runUntilIdle();
  EXPECT_TRUE(UserModel::logInState());
  defaults().reloadForTest();
  EXPECT_TRUE(UserModel::logInState()) << "written to storage";
  EXPECT_TRUE(defaults().object(kUserInformationKey).is_null()) << "nothing else of the reply is kept";
}

TEST_F(Session, TwoDisabledRepliesInARowShowOneAlert) {
  start(true);
  NetWorkConnect::manager()->postDataWith({}, "velqo/a", nullptr);
  NetWorkConnect::manager()->postDataWith({}, "velqo/b", nullptr);
  server.expect("velqo/a").reply({{"result", 202}});
  server.expect("velqo/b").reply({{"result", 203}});
  h.runUntilIdle();
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(h.alert().title(), "提示");
  EXPECT_EQ(h.alert().message(), "您的账号已经被禁用");
  const auto alert = AppGeneral::sharedInstance()->alertEmergency();
  h.alert().click("我知道了");
  EXPECT_FALSE(h.alertShowing());

  AppGeneral::showEmergency();
  EXPECT_TRUE(h.alertShowing());
  EXPECT_EQ(AppGeneral::sharedInstance()->alertEmergency(), alert) << "made once, reused";
}

TEST_F(Session, ProfileCompletionOpensTheFormOverTheTabsOnlyForALoggedInUser) {
  start(true);
  UserModel::sharedInstance()->setSex(2);
  AppGeneral::toEditPersonInfo();
  h.advance(1);
  auto form = presentedForm();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isNeedFill());
  EXPECT_EQ(form->sex(), 2);
  EXPECT_TRUE(UserModel::logInState());

  defaults().remove(kLoginStateKey);
  AppGeneral::toEditPersonInfo();
  h.runUntilIdle();
  EXPECT_TRUE(rootLogin()) << "logged out instead";
  EXPECT_EQ(stateReports(), (std::vector<std::string>{"0"}));

  AppGeneral::toEditPersonInfo();
  h.runUntilIdle();
  EXPECT_EQ(stateReports().size(), 1u) << "nothing while the login screen is the root";
}

}  // namespace

#include <gtest/gtest.h>

#include <optional>

#include "app/chat/DeviceDelegateHelper.h"
#include "app/shell/AppDelegate.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/remote_config.h"
#include "platform/services/update_checker.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

using foundation::Value;

constexpr double kDay = 86400;


using Activation = Screens;

TEST_F(Activation, PostsItsNotificationsInOrderAndRefreshesTheMarks) {
  ui::Application::shared().setInstalledSchemesForTest({"mqq"});
  auto app = h.launch<CountingAppDelegate>();
  ui::Application::shared().setApplicationIconBadgeNumber(4);
  h.notifications().clear();
  h.becomeActive();
  EXPECT_EQ(appNotifications(), (std::vector<std::string>{"NOTIFICATION_REFREASH_HOME_NOTICE",
                                                          "NOTIFICATION_REFREASH_DRIFTBOTTLE_COUNT",
                                                          "UPDATE_PUSH_STATE"}));
  EXPECT_EQ(h.notifications().last(kNotificationUpdatePushState)->object, false) << "notifications are on";
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(DeviceDelegateHelper::sharedInstance()->preDate()->secondsSince1970, h.now());
  EXPECT_TRUE(AppGeneral::sharedInstance()->isInstallQQ());
  ASSERT_EQ(services::UpdateChecker::shared().checks().size(), 1u);
  EXPECT_EQ(services::UpdateChecker::shared().checks()[0].channel, "App Store");
  EXPECT_FALSE(AppGeneral::sharedInstance()->isOnlineTimerRunning()) << "logged out: no online timer";
  EXPECT_EQ(app->popups, 1);
}

TEST_F(Activation, ALoggedInUsersOnlineTimerRestartsAtEveryActivation) {
  start(true);
  EXPECT_TRUE(stateReports().empty()) << "a restart itself reports nothing";
  h.advance(200);
  h.enterBackground();
  h.becomeActive();
  h.advance(AppGeneral::kOnlineReportInterval - 1);
  EXPECT_TRUE(stateReports().empty()) << "the first timer's tick is gone with it";
  h.advance(1);
  EXPECT_EQ(stateReports(), (std::vector<std::string>{"1"}));
}

TEST_F(Activation, TheBackgroundMarksTheReturnAndTellsTheRecorders) {
  start(false);
  h.notifications().clear();
  h.enterBackground();
  auto helper = DeviceDelegateHelper::sharedInstance();
  EXPECT_TRUE(helper->isB2F());
  EXPECT_FALSE(helper->preDate());
  EXPECT_EQ(appNotifications(), (std::vector<std::string>{"NOTIFICATION_GO_TO_BG"}));
}

TEST_F(Activation, TerminationPostsTheHangUpNoticeThenReportsOffline) {
  start(true);
  std::vector<std::string> reportsAtHangUp{"none"};
  auto observation = foundation::NotificationCenter::defaultCenter().observe(
      kNotificationHangUpCall, [&](const foundation::Notification&) { reportsAtHangUp = stateReports(); });
  h.terminate();
  EXPECT_TRUE(reportsAtHangUp.empty());
  EXPECT_EQ(stateReports(), (std::vector<std::string>{"0"}));
}

// The store-rating prompt or the launch popup, at an activation after the first launch.
struct RatingCase {
  const char* name;
  std::optional<std::string> scoreJson;
  std::string closeVersion;
  double sinceFirstLaunch;                 // seconds from the first launch to the activation
  std::optional<double> sinceLeftForStore;  // seconds since the user left for the store
  bool rating;
};

// A world per case: each starts from its own first launch.
TEST(ActivationDecision, RatingPromptOrLaunchPopup) {
  auto defaults = []() -> foundation::UserDefaults& { return foundation::UserDefaults::standard(); };
  const RatingCase cases[] = {
      {"no ScoreJson", std::nullopt, "1.0", kDay * 9, std::nullopt, false},
      {"malformed ScoreJson", "{isOpen:1", "1.0", kDay * 9, std::nullopt, false},
      {"switched off", R"({"isOpen":0,"day":1})", "1.0", kDay * 9, std::nullopt, false},
      {"isOpen as text", R"({"isOpen":"1","day":1})", "1.0", kDay * 9, std::nullopt, true},
      {"CloseVersion empty is the running version", R"({"isOpen":1,"day":1})", "", kDay * 9, std::nullopt, false},
      {"CloseVersion names the running version", R"({"isOpen":1,"day":1})", "2.0.1", kDay * 9, std::nullopt, false},
      {"waiting period not yet over", R"({"isOpen":1,"day":1})", "1.0", kDay, std::nullopt, false},
      {"waiting period over", R"({"isOpen":1,"day":1})", "1.0", kDay + 1, std::nullopt, true},
      {"fractional days", R"({"isOpen":1,"day":0.5})", "1.0", kDay / 2 + 1, std::nullopt, true},
      {"no day counts as 0", R"({"isOpen":1})", "1.0", 1, std::nullopt, true},
      {"left for the store 59 s ago", R"({"isOpen":1,"day":1})", "1.0", kDay * 9, 59.0, true},
      {"left for the store 60 s ago", R"({"isOpen":1,"day":1})", "1.0", kDay * 9, 60.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::Harness world(appBundle());
    registerAppClasses();
    auto app = world.launch<CountingAppDelegate>();
    if (c.scoreJson) services::RemoteConfig::shared().set("ScoreJson", *c.scoreJson);
    services::RemoteConfig::shared().set("CloseVersion", c.closeVersion);
    world.advance(c.sinceFirstLaunch);
    if (c.sinceLeftForStore) {
      defaults().set(AppDelegate::storeLeaveKey(), foundation::makeDate(foundation::Date{world.now() - *c.sinceLeftForStore}));
    }
    world.becomeActive();
    EXPECT_EQ(world.alertShowing(), c.rating);
    EXPECT_EQ(app->popups, c.rating ? 0 : 1);
    if (c.rating) {
      EXPECT_EQ(world.alert().title(), "去评分");
      EXPECT_EQ(defaults().dateFor(AppDelegate::firstLaunchKey())->secondsSince1970, world.now())
          << "showing the prompt starts the waiting period again";
    }
  }
}

TEST_F(Activation, TheRatingPromptComesBackUntilTheUserStaysAwayAMinute) {
  auto app = h.launch<CountingAppDelegate>();
  services::RemoteConfig::shared().set("ScoreJson", R"({"isOpen":1,"day":0})");
  services::RemoteConfig::shared().set("CloseVersion", "1.0");
  h.advance(1);
  h.becomeActive();
  ASSERT_TRUE(h.alertShowing());
  h.advance(1);
  h.enterBackground();
  h.becomeActive();
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << "never twice at once";
  h.alert().click("残忍拒绝");
  EXPECT_TRUE(defaults().object(AppDelegate::storeLeaveKey()).is_null());

  h.advance(1);
  h.enterBackground();
  h.becomeActive();
  h.alert().click("去评分");
  EXPECT_EQ(h.openedURLs().back(), "itms-apps://itunes.apple.com/app/id0000000000");
  h.advance(30);
  h.enterBackground();
  h.becomeActive();
  EXPECT_TRUE(h.alertShowing()) << "back from the store after 30 s";
  h.alert().click("残忍拒绝");
  EXPECT_EQ(app->popups, 0);
  h.advance(30);
  h.enterBackground();
  h.becomeActive();
  EXPECT_FALSE(h.alertShowing());
  EXPECT_EQ(app->popups, 1) << "away a minute: the popup's turn";
}

TEST_F(Activation, TheUpdateAlertIsMadeOnceAndShowsEachNewerRelease) {
  auto app = start(false);
  auto& checker = services::UpdateChecker::shared();
  checker.answerUpdate({{"update", "YES"}, {"version", "2.1.0"}, {"path", "https://example.com/v2.1"}, {"update_log", "修复了问题"}});
  ASSERT_TRUE(h.alertShowing());
  auto alert = app->alertView();
  EXPECT_EQ(h.alert().title(), "版本更新2.1.0");
  EXPECT_EQ(h.alert().message(), "修复了问题");
  EXPECT_EQ(alert->numberOfButtons(), 1);
  h.alert().click("立即更新");
  EXPECT_EQ(h.openedURLs().back(), "https://example.com/v2.1");

  h.enterBackground();
  h.becomeActive();
  checker.answerUpdate({{"update", "YES"}, {"version", "2.2.0"}, {"path", "https://example.com/v2.2"}});
  EXPECT_EQ(app->alertView(), alert) << "the same alert again";
  EXPECT_EQ(app->path(), "https://example.com/v2.2");

  const Value ignored[] = {Value(), Value{{"update", "NO"}, {"version", "2.3"}}, Value{{"update", "YES"}, {"version", "2.0.1"}}};
  h.alert().click("立即更新");
  for (const auto& release : ignored) {
    h.enterBackground();
    h.becomeActive();
    checker.answerUpdate(release);
    EXPECT_FALSE(h.alertShowing()) << release.dump();
  }
}

}  // namespace

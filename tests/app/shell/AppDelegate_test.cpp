#include "app/shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "KRTiPhoneSDK/QVDevice.h"
#include "app/account/login/LoginViewController.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/shell/AppSettings.h"
#include "app/shell/screens/CusTabBarController.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/analytics.h"
#include "platform/services/feedback.h"
#include "platform/services/local_notifications.h"
#include "platform/services/push.h"
#include "platform/services/remote_config.h"
#include "platform/services/share.h"
#include "platform/services/social_login.h"
#include "platform/services/update_checker.h"
#include "platform/ui/banner.h"
#include "platform/ui/device.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

using foundation::Value;
using services::Push;


using AppStart = Screens;

TEST_F(AppStart, LoggedOutTheLoginScreenStandsAsRootInANavigationController) {
  auto app = start(false);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(app->window()->rootViewController());
  ASSERT_TRUE(navigation);
  auto login = std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->logInStytle(), 3);
  EXPECT_TRUE(app->window()->isKeyWindow());
  EXPECT_EQ(app->window()->backgroundColor(), ui::Color::white());
  EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_EQ(AppDelegate::shareInstance(), app);
}

TEST_F(AppStart, LoggedInTheTabBarIsBuiltFromTheTabList) {
  auto app = start(true);
  auto tabs = std::dynamic_pointer_cast<CusTabBarController>(app->window()->rootViewController());
  ASSERT_TRUE(tabs);
  EXPECT_DOUBLE_EQ(tabs->width(), (320 - 3.0) / 6) << "six tabs on 320 points";
  std::vector<std::string> roots;
  for (const auto& tab : tabs->viewControllers()) {
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tab);
    ASSERT_TRUE(stack);
    roots.push_back(stack->topViewController()->className());
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"HomeVC", "MessageVC", "RankingVC", "FindVC", "UserCenterVC", "PhoneVC"}));
  auto home = tabs->viewControllers()[0]->tabBarItem();
  EXPECT_EQ(home->image()->name(), "home_no");
  EXPECT_EQ(home->selectedImage()->name(), "home_yes");
  EXPECT_EQ(home->selectedImage()->renderingMode(), ui::RenderingMode::AlwaysOriginal);
  EXPECT_EQ(home->imageInsets(), (ui::EdgeInsets{6, 0, -6, 0}));
  EXPECT_EQ(tabs->tabBar().backgroundImage()->name(), "icon_bottom_bj.png");
  EXPECT_EQ(tabs->tabBar().shadowImage()->name(), "icon_line");
  EXPECT_EQ(tabs->delegate(), AppGeneral::sharedInstance());
  EXPECT_TRUE(h.exists(testkit::byImage("home_yes"))) << "the first tab is selected";
}

TEST_F(AppStart, TheFirstLaunchOfEachVersionIsStampedOnce) {
  const double launchedAt = h.now();
  start(false);
  EXPECT_EQ(defaults().dateFor("2.0.1First_Time")->secondsSince1970, launchedAt);
  h.advance(3600);
  h.launch<CountingAppDelegate>();
  EXPECT_EQ(defaults().dateFor("2.0.1First_Time")->secondsSince1970, launchedAt) << "same version: kept";

  // The next release: the same resources under another version.
  const std::string newRelease = h.sandboxRoot() + "/bundle-2.1";
  std::filesystem::create_directories(newRelease);
  for (const char* file : {"CustomTabBarList.plist", "images.json"}) {
    std::filesystem::copy_file(std::string(VELQO_APP_RESOURCES) + "/" + file, newRelease + "/" + file);
  }
  foundation::files::writeAtomic(newRelease + "/bundle-info.plist",
                                 foundation::plist::write(Value{{"CFBundleShortVersionString", "2.1"},
                                                                {"CFBundleIdentifier", "com.velqo.app"}}));
  foundation::Bundle::setMainRoot(newRelease);
  h.launch<CountingAppDelegate>();
  EXPECT_EQ(defaults().dateFor("2.1First_Time")->secondsSince1970, h.now()) << "a new version: its own stamp";
  EXPECT_EQ(defaults().dateFor("2.0.1First_Time")->secondsSince1970, launchedAt);
}

TEST_F(AppStart, TheOutsideServicesGetTheirAccountsFromTheSettings) {
  start(false);
  const auto& accounts = AppSettings::current()->services;
  EXPECT_EQ(services::Share::shared().appKey(), accounts.appKey);
  EXPECT_EQ(services::Analytics::shared().appKey(), accounts.appKey);
  EXPECT_EQ(services::Feedback::shared().appKey(), accounts.appKey);
  EXPECT_EQ(services::RemoteConfig::shared().appKey(), accounts.appKey);
  EXPECT_EQ(services::SocialLogin::shared().weChatAppId(), accounts.weChatAppId);
  EXPECT_EQ(services::SocialLogin::shared().description(), "demo 2.0");
  EXPECT_EQ(services::Share::shared().weChat().secret, accounts.weChatAppSecret);
  EXPECT_EQ(services::Share::shared().qq().appId, accounts.qqAppId);
  EXPECT_EQ(services::Share::shared().qq().redirectURL, accounts.shareRedirectURL);
  const auto& calls = Push::shared().calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], (Push::Call{"start", {{"appKey", accounts.appKey}, {"launchOptions", nullptr}}}));
  EXPECT_EQ(calls[1], (Push::Call{"registerForRemoteNotifications", {{"types", 7}, {"withSettings", true}}}));
  EXPECT_EQ(calls[2].name, "setLogEnabled");
  EXPECT_EQ(calls[3], (Push::Call{"setAutoAlert", {{"enabled", false}}}));
  for (const auto& line : h.logs().lines()) EXPECT_EQ(line.find(accounts.weChatAppSecret), std::string::npos) << line;
}

TEST_F(AppStart, ARememberedUserHasItsChatStoreOpened) {
  defaults().set(kUserDefaultUsernameKey, "10086");
  auto app = start(false);
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isAutoLogin());
  EXPECT_EQ(DeviceDBHelper::sharedInstance()->userName(), "10086");
  EXPECT_EQ(std::dynamic_pointer_cast<DeviceDelegateHelper>(QVDevice::sharedInstance()->delegate()),
            DeviceDelegateHelper::sharedInstance());
  EXPECT_EQ(app->dataformater()->pattern(), "yyyyMMddHH");
}

TEST_F(AppStart, ThePushTokenIsStoredAsTextAndHandedOn) {
  start(false);
  const std::string token("\x0a\x1b\x2c\x3d\x4e", 5);
  Push::shared().deliverToken(token);
  EXPECT_EQ(AppGeneral::sharedInstance()->token(), "0a1b2c3d4e");
  EXPECT_EQ(defaults().stringFor(kTokenTextKey), "0a1b2c3d4e");
  EXPECT_EQ(defaults().dataFor(kDeviceTokenKey), token);
  EXPECT_EQ(defaults().stringFor(kApplicationDeviceTokenKey), "0a1b2c3d4e");
  const auto& calls = Push::shared().calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], (Push::Call{"addAlias", {{"alias", "iPhone"}, {"type", "BAIDU"}}}));
  EXPECT_EQ(calls.back(), (Push::Call{"registerDeviceToken", {{"token", foundation::makeData(token)}}}));

  Push::shared().failRegistration("no network");
  EXPECT_TRUE(h.logs().contains("no network"));
}

TEST_F(AppStart, OlderSystemsRegisterAndReportThePushStateTheOldWay) {
  ui::Device::current().setSystemVersionForTest("7.1");
  ui::Application::shared().setGrantedNotificationTypesForTest(ui::NotificationTypes::None);
  start(false);
  EXPECT_EQ(Push::shared().calls()[1],
            (Push::Call{"registerForRemoteNotifications", {{"types", 7}, {"withSettings", false}}}));
  ASSERT_TRUE(h.notifications().last(kNotificationUpdatePushState));
  EXPECT_EQ(h.notifications().last(kNotificationUpdatePushState)->object, true) << "notifications are off";
}

TEST_F(AppStart, RemoteNotificationsByTheAppsState) {
  start(true);
  auto& application = ui::Application::shared();
  application.setApplicationIconBadgeNumber(3);
  Push::shared().deliverRemote({{"content", "有人给你发了消息"}});
  EXPECT_EQ(application.applicationIconBadgeNumber(), 2);
  auto banner = ui::Banner::current();
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->content().title, "Velqo");
  EXPECT_EQ(banner->content().detail, "有人给你发了消息");
  EXPECT_EQ(banner->content().image->name(), "logo.png");
  EXPECT_EQ(banner->content().seconds, 5);
  EXPECT_EQ(Push::shared().calls().back().name, "didReceiveRemoteNotification");

  h.advance(10);
  application.setApplicationIconBadgeNumber(0);
  Push::shared().deliverRemote({{"badge", 0}});
  EXPECT_EQ(application.applicationIconBadgeNumber(), 0) << "never below zero";
  EXPECT_FALSE(ui::Banner::current()) << "no content, no banner";

  h.enterBackground();
  Push::shared().deliverRemote({{"content", "x"}});
  EXPECT_TRUE(Push::shared().autoAlert());

  // Opened from the notification: the details button of the screen on show comes back.
  auto tabs = AppGeneral::rootTabBar();
  auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  auto details = foundation::make<ui::BarButtonItem>("详情", [] {});
  details->setEnabled(false);
  stack->visibleViewController()->navigationItem().setLeftBarButtonItem(details);
  application.enterForeground();
  ASSERT_EQ(application.state(), ui::ApplicationState::Inactive);
  Push::shared().deliverRemote({{"content", "x"}});
  EXPECT_TRUE(details->isEnabled());
}

services::LocalNotification reminder(double at, Value userInfo) {
  services::LocalNotification notification;
  notification.fireDate = foundation::Date{at};
  notification.userInfo = std::move(userInfo);
  return notification;
}

TEST_F(AppStart, AHouseReminderShowsItsTextAndCancelsOneLikeIt) {
  start(true);
  auto& schedule = services::LocalNotifications::shared();
  const double now = h.now();
  schedule.schedule(
      reminder(now + 60, {{"KEY_GRADE_DAY_1", "DayAlert1"}, {"KeyLocationContent", "快来签到，升级您的爱情公寓吧"}}));
  const auto later1 = schedule.schedule(reminder(now + 86400, {{"KEY_GRADE_DAY_1", "DayAlert1"}}));
  const auto later2 = schedule.schedule(reminder(now + 86400, {{"KEY_GRADE_DAY_1", "DayAlert1"}}));
  h.advance(60);
  ASSERT_TRUE(ui::Banner::current());
  EXPECT_EQ(ui::Banner::current()->content().detail, "快来签到，升级您的爱情公寓吧");
  const auto left = schedule.scheduled();
  ASSERT_EQ(left.size(), 1u) << "only the first other day-1 reminder is cancelled";
  EXPECT_EQ(left[0].id, later2);
  EXPECT_NE(left[0].id, later1);
}

TEST_F(AppStart, LinksFromOtherAppsAreTaken) {
  start(false);
  EXPECT_TRUE(h.openURL("wx0000000000000000://oauth?code=1", "com.tencent.xin"));
  auto& application = ui::Application::shared();
  EXPECT_TRUE(AppDelegate::shareInstance()->handleOpenURL(application, "tencent0000000000://share"));
  application.setStatusBarHidden(true);
  EXPECT_EQ(AppDelegate::shareInstance()->supportedInterfaceOrientations(application, nullptr),
            ui::InterfaceOrientationMask::Portrait);
  EXPECT_FALSE(application.isStatusBarHidden());
}

}  // namespace

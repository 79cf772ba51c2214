/*
 * Takes the app from launch to a running state and handles push registration, arriving
 * notifications and links from other apps. Launch puts up the window and first screen, stamps the
 * first launch, hands the account keys from AppSettings to the outside services, starts push and
 * finally tells ChatLink whether a user name is stored. A remote notification goes to the push
 * client first and is then handled by the application's state, while a local one is handled
 * directly; both can end in the same banner.
 */
#include "app/shell/AppDelegate.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/AppSettings.h"
#include "app/shell/links/ChatLink.h"
#include "app/shell/screens/CusTabBarController.h"
#include "app/shell/LocalNotificationManger.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/date.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/analytics.h"
#include "platform/services/feedback.h"
#include "platform/services/local_notifications.h"
#include "platform/services/push.h"
#include "platform/services/remote_config.h"
#include "platform/services/share.h"
#include "platform/services/social_login.h"
#include "platform/ui/banner.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/device.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kBannerSeconds = 5;
// The user-info keys of the house reminders, cleared when one of them arrives.
constexpr const char* kReminderKeys[] = {"KeyHouseID", "KEY_GRADE_DAY_1", "KEY_GRADE_DAY_2", "KEY_GRADE_DAY_3"};

}  // namespace

// The cast also gives null while the application has no delegate at all, so callers need to check
// the result.
std::shared_ptr<AppDelegate> AppDelegate::shareInstance() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

// Version 2.0 gives "2.0First_Time". An updated app therefore finds no date under its new key, and
// didFinishLaunching starts a fresh waiting period for the rating alert.
std::string AppDelegate::firstLaunchKey() { return foundation::Bundle::main().shortVersion() + "First_Time"; }

std::string AppDelegate::storeLeaveKey() { return foundation::Bundle::main().shortVersion() + "Leave_Time"; }

bool AppDelegate::didFinishLaunching(ui::Application& application, const foundation::Value& options) {
  window_ = foundation::make<ui::Window>(ui::Screen::main().bounds());
  application.setStatusBarStyle(ui::StatusBarStyle::LightContent, true);
  // The tab bar builds its tabs and unread mark now, before the chat database below is open.
  AppGeneral::sharedInstance()->setUpAppdelegateRootCtrl(!UserModel::logInState());
  window_->setBackgroundColor(ui::Color::white());
  window_->makeKeyAndVisible();

  auto& defaults = foundation::UserDefaults::standard();
  // Written only when absent. Stamping each launch would restart the waiting period every time,
  // and a user who opens the app often would not reach the rating alert.
  if (defaults.object(firstLaunchKey()).is_null()) {
    defaults.set(firstLaunchKey(), foundation::makeDate(foundation::Date::now()));
    defaults.synchronize();
  }

  // The named local holds on to what current() returned while accounts refers into it.
  const auto settings = AppSettings::current();
  const AppSettings::Services& accounts = settings->services;
  services::Share::shared().setAppKey(accounts.appKey);
  services::Analytics::shared().start(accounts.appKey);
  services::Feedback::shared().setAppKey(accounts.appKey);
  services::RemoteConfig::shared().update(accounts.appKey);
  setupPush(options);
  services::SocialLogin::shared().registerApp(accounts.weChatAppId, "demo 2.0");
  services::Share::shared().setWeChat(accounts.weChatAppId, accounts.weChatAppSecret, accounts.shareRedirectURL);
  services::Share::shared().setQQ(accounts.qqAppId, accounts.qqAppKey, accounts.shareRedirectURL);
  // Ten digits down to the hour, so two moments within the same hour give the same text. Until
  // launch gets here, dataformater() is an empty optional.
  dataformater_.emplace("yyyyMMddHH");
  ChatLink::current()->didFinishLaunching(getLoginInfo());
  return true;
}

void AppDelegate::setupPush(const foundation::Value& launchOptions) {
  auto& push = services::Push::shared();
  push.start(AppSettings::current()->services.appKey, launchOptions);
  // The three kinds are separate flags joined into one mask.
  const int alertBadgeSound = services::kNotifyAlert | services::kNotifyBadge | services::kNotifySound;
  // Systems from 8.0 on ask through user-notification settings.
  push.registerForRemoteNotifications(alertBadgeSound, ui::Device::current().systemVersionNumber() >= 8.0);
  push.setLogEnabled(true);
  // The push client's own alerts start switched off, as the app shows its own banner while active;
  // handleRemoteNotification switches them on when a notification arrives in the background.
  push.setAutoAlert(false);
}

// Asks ChatLink and not UserModel::logInState, which chose the first screen, so the two answers
// need not agree.
bool AppDelegate::getLoginInfo() const { return !ChatLink::current()->userName().empty(); }

void AppDelegate::didRegisterForRemoteNotifications(ui::Application& application, const std::string& deviceToken) {
  // Comes first because the text saved under kTokenTextKey below is read back from AppGeneral.
  AppGeneral::sharedInstance()->setToken(services::deviceTokenText(deviceToken));
  auto& defaults = foundation::UserDefaults::standard();
  defaults.set(kDeviceTokenKey, foundation::makeData(deviceToken));
  defaults.set(kTokenTextKey, AppGeneral::sharedInstance()->token());
  defaults.synchronize();
  QVDevice::sharedInstance()->applicationDidRegisterForRemoteNotificationsWithDeviceToken(&application, deviceToken);
  auto& push = services::Push::shared();
  // The alias is the device's name, so devices with equal names register the same one.
  push.addAlias(ui::Device::current().name(), "BAIDU");
  push.registerDeviceToken(deviceToken);
}

// Nothing but the log changes: a token saved by an earlier registration stays in user defaults.
void AppDelegate::didFailToRegisterForRemoteNotifications(ui::Application&, const std::string& error) {
  foundation::log("Push registration failed: %@", error);
}

void AppDelegate::didReceiveRemoteNotification(ui::Application& application, const foundation::Value& userInfo) {
  services::Push::shared().didReceiveRemoteNotification(userInfo);
  handleRemoteNotification(application, userInfo);
}

void AppDelegate::handleRemoteNotification(ui::Application& application, const foundation::Value& userInfo) {
  const std::string content = foundation::textOf(foundation::get(userInfo, "content"));
  // Each notification handled takes one off the badge in whatever state the app is, and the count
  // stops at zero: 3 becomes 2, 0 stays 0.
  application.setApplicationIconBadgeNumber(std::max(0, application.applicationIconBadgeNumber() - 1));
  switch (application.state()) {
    case ui::ApplicationState::Active:
      if (!content.empty()) showBanner(content, userInfo);
      break;
    case ui::ApplicationState::Background:
      services::Push::shared().setAutoAlert(true);
      break;
    case ui::ApplicationState::Inactive:
      toSeeDetails(userInfo);
      break;
  }
}

// Opens no screen and doesn't look at the user info. It follows the selected tab to its visible
// screen and enables the left bar button there. Any link of that chain may be missing, such as a
// tab that is no navigation controller, and then nothing happens.
void AppDelegate::toSeeDetails(const foundation::Value&) {
  auto tabs = AppGeneral::rootTabBar();
  if (!tabs) return;
  auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  auto visible = stack ? stack->visibleViewController() : nullptr;
  if (!visible) return;
  if (auto item = visible->navigationItem().leftBarButtonItem()) item->setEnabled(true);
}

void AppDelegate::didReceiveLocalNotification(ui::Application&, const services::LocalNotification& notification) {
  const foundation::Value& userInfo = notification.userInfo;
  // Local notifications carry their text under this key, remote ones under "content".
  const std::string content = foundation::textOf(foundation::get(userInfo, "KeyLocationContent"));
  if (!content.empty()) showBanner(content, userInfo);
  for (const char* key : kReminderKeys) {
    // Only the presence of a non-empty value counts; the cancelling goes by the key, not the
    // value. All the keys are tried, since one notification may carry several.
    if (!foundation::textOf(foundation::get(userInfo, key)).empty()) {
      LocalNotificationManger::cancelLocalNotificationWithKey(key);
    }
  }
}

// Serves remote and local notifications alike. The title is the app's name, so the detail alone
// tells one banner from another, and the user info travels along with it.
void AppDelegate::showBanner(const std::string& detail, const foundation::Value& userInfo) {
  ui::BannerContent banner;
  banner.title = foundation::Bundle::main().name();
  banner.detail = detail;
  banner.image = ui::Image::named("logo.png");
  banner.seconds = kBannerSeconds;
  banner.userInfo = userInfo;
  // A tap on the banner only takes it down.
  ui::Banner::show(std::move(banner));
}

// Both services are offered every link and their answers are not looked at. The system is told the
// link was handled even if neither knew it.
bool AppDelegate::handleOpenURL(ui::Application&, const std::string& url) {
  services::SocialLogin::shared().handleOpenURL(url);
  services::Share::shared().handleOpenURL(url);
  return true;
}

// Takes the same path with the share service first; the source application and the annotation play
// no part.
bool AppDelegate::openURL(ui::Application&, const std::string& url, const std::string&, const foundation::Value&) {
  services::Share::shared().handleOpenURL(url);
  services::SocialLogin::shared().handleOpenURL(url);
  return true;
}

ui::InterfaceOrientationMask AppDelegate::supportedInterfaceOrientations(ui::Application& application, ui::Window*) {
  // This query has a side effect: a screen that hid the status bar gets it back whenever the
  // system asks for the orientations.
  application.setStatusBarHidden(false);
  return ui::InterfaceOrientationMask::Portrait;
}

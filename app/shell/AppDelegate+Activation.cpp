/*
 * Runs the app's work on coming to the front, going to the background and ending. Each activation
 * posts its notices, starts the update check and then ends in one of two ways, the rating alert or
 * the launch popup, as decideRatingOrPopup finds. The update check answers separately through
 * appUpdate, which may put up an alert of its own. Both alerts report to clickedButton. The rating
 * choice rests on dates in user defaults that didFinishLaunching and showRatingAlert write.
 */
#include "app/shell/AppDelegate.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/AppSettings.h"
#include "app/shell/links/ChatLink.h"
#include "app/shell/views/PopMessageView.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/date.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/remote_config.h"
#include "platform/services/update_checker.h"
#include "platform/ui/device.h"

namespace {

constexpr double kSecondsPerDay = 24 * 3600;

void post(const char* name, foundation::Value object = {}) {
  foundation::NotificationCenter::defaultCenter().post(name, std::move(object));
}

std::string runningVersion() { return foundation::Bundle::main().shortVersion(); }

}  // namespace

void AppDelegate::didBecomeActive(ui::Application& application) {
  post(kNotificationRefreshHomeNotice);
  post(kNotificationRefreshDriftBottleCount);
  application.setApplicationIconBadgeNumber(0);
  ChatLink::current()->didBecomeActive();
  checkVerson();
  postPushState(application);
  decideRatingOrPopup();
  if (UserModel::logInState()) AppGeneral::sharedInstance()->reStartTimer();
  application.setApplicationIconBadgeNumber(0);
}

void AppDelegate::checkVerson() {
  // The checker's answer may come after the delegate has gone. The weak pointer lets the callback
  // drop it then, without keeping the delegate alive.
  std::weak_ptr<AppDelegate> weak = weakSelf<AppDelegate>();
  services::UpdateChecker::shared().check(AppSettings::current()->services.appKey, "App Store",
                                          [weak](const foundation::Value& release) {
                                            if (auto delegate = weak.lock()) delegate->appUpdate(release);
                                          });
  // Asked at each activation, so QQ installed or removed while the app was away is noticed on
  // return.
  AppGeneral::sharedInstance()->setIsInstallQQ(ui::Application::shared().canOpenURL("mqq://"));
}

void AppDelegate::postPushState(ui::Application& application) {
  if (ui::Device::current().systemVersionNumber() >= 8.0) {
    // Before the user has been asked there are no settings, and nothing to tell.
    if (const auto settings = application.currentUserNotificationSettings()) {
      post(kNotificationUpdatePushState, *settings == ui::NotificationTypes::None);
    }
    // Leaves here even when there were no settings, so the older query below is for systems before
    // 8.0 alone.
    return;
  }
  post(kNotificationUpdatePushState, application.enabledRemoteNotificationTypes() == ui::NotificationTypes::None);
}

// The rating alert has to pass every test here, and the first one that fails shows the popup
// instead. If "day" is 3, the wait is 3 * 86400 = 259200 seconds: at exactly that age the popup
// still comes, and only beyond it does the check of the store visit follow.
void AppDelegate::decideRatingOrPopup() {
  const auto score = AppGeneral::dictionaryWithJsonString(services::RemoteConfig::shared().value("ScoreJson"));
  if (!score || foundation::intValue(foundation::get(*score, "isOpen")) != 1) return showPopView();
  if (AppGeneral::closeVersion() == runningVersion()) return showPopView();
  const auto& defaults = foundation::UserDefaults::standard();
  const foundation::Date now = foundation::Date::now();
  const auto firstLaunch = defaults.dateFor(firstLaunchKey());
  // Without a stored first launch the wait counts as 0, which a "day" of 0 or more turns into the
  // popup.
  const double waited = firstLaunch ? now.timeIntervalSince(*firstLaunch) : 0;
  const double days = foundation::doubleValue(foundation::get(*score, "day"));
  if (waited <= days * kSecondsPerDay) return showPopView();
  const auto leftForStore = defaults.dateFor(storeLeaveKey());
  if (leftForStore && now.timeIntervalSince(*leftForStore) >= kStoreReturnSeconds) return showPopView();
  showRatingAlert();
}

void AppDelegate::showRatingAlert() {
  if (!alertEvaluate_) {
    alertEvaluate_ = foundation::make<ui::AlertView>(
        "去评分", "我们会积极采纳您的意见，您的意见使我们前进的动力。", weakSelf<AppDelegate>(), "残忍拒绝",
        std::vector<std::string>{"去评分"});
  }
  // Another activation can find the alert still up; leaving here keeps the date of its first
  // showing.
  if (alertEvaluate_->isVisible()) return;
  // Showing the prompt starts the waiting period again.
  auto& defaults = foundation::UserDefaults::standard();
  defaults.set(firstLaunchKey(), foundation::makeDate(foundation::Date::now()));
  defaults.synchronize();
  alertEvaluate_->show();
}

void AppDelegate::showPopView() {
  PopMessageView::PopViewClicked([](const std::string& link) {
    if (!link.empty()) ui::Application::shared().openURL(link);
  });
}

void AppDelegate::appUpdate(const foundation::Value& release) {
  if (!release.is_object() || foundation::textOf(foundation::get(release, "update")) != "YES") return;
  const std::string version = foundation::textOf(foundation::get(release, "version"));
  // Versions are compared for difference, not for order.
  if (version == runningVersion()) return;
  // Renewed with each offer, since clickedButton reads the link only when the button is tapped.
  path_ = foundation::textOf(foundation::get(release, "path"));
  if (!alertView_) {
    if (alertEvaluate_) alertEvaluate_->removeFromSuperview();
    alertView_ = foundation::make<ui::AlertView>(foundation::format("版本更新%@", version),
                                                 foundation::textOf(foundation::get(release, "update_log")),
                                                 weakSelf<AppDelegate>(), "", std::vector<std::string>{"立即更新"});
  }
  alertView_->show();
}

// The alerts are told apart by address, which works because each is made once and kept in its
// member.
void AppDelegate::clickedButton(ui::AlertView& alert, int buttonIndex) {
  if (&alert == alertEvaluate_.get()) {
    // Declining records no departure; the waiting period was already restarted when the alert was
    // shown.
    if (buttonIndex == alert.cancelButtonIndex()) return;
    auto& defaults = foundation::UserDefaults::standard();
    // Saved before the store opens, because opening it takes the user out of the app.
    defaults.set(storeLeaveKey(), foundation::makeDate(foundation::Date::now()));
    defaults.synchronize();
    ui::Application::shared().openURL("itms-apps://itunes.apple.com/app/id" + AppSettings::current()->services.appStoreId);
  } else if (&alert == alertView_.get()) {
    if (!path_.empty()) ui::Application::shared().openURL(path_);
  }
}

void AppDelegate::didEnterBackground(ui::Application&) {
  ChatLink::current()->didEnterBackground();
  post(kNotificationGoToBackground);
}

void AppDelegate::willTerminate(ui::Application&) {
  post(kNotificationHangUpCall);
  AppGeneral::userOffline();
}

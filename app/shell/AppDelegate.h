#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/responder.h"
#include "platform/ui/window.h"

// Notifications the app delegate posts, all without object except "UPDATE_PUSH_STATE" (yes
// when the user has switched notifications off).
inline constexpr const char* kNotificationRefreshHomeNotice = "NOTIFICATION_REFREASH_HOME_NOTICE";
inline constexpr const char* kNotificationUpdatePushState = "UPDATE_PUSH_STATE";
inline constexpr const char* kNotificationGoToBackground = "NOTIFICATION_GO_TO_BG";
inline constexpr const char* kNotificationHangUpCall = "KNOTIFICATION_HANGUP_CALL";

// User-defaults keys of the push token.
inline constexpr const char* kDeviceTokenKey = "DEVICE_TOKEN";  // raw bytes
inline constexpr const char* kTokenTextKey = "KEY_TOKEN";       // text

// Where every signal of the operating system reaches the app: launch, push registration,
// remote and local notifications, links from other apps, activation, the background and
// termination. It builds the window and lets AppGeneral choose the first screen, stamps the
// first launch of each version, sets up the outside services, and at every activation
// refreshes the marks, checks for a newer release and shows either the store-rating prompt or
// the launch popup. The app's entry creates it by name. Main thread only.
//
// The rating state lives in user defaults, per version: "<version>First_Time" starts the
// waiting period (first launch, and every time the rating alert is shown) and
// "<version>Leave_Time" records the last departure to the store from the alert.
class AppDelegate : public ui::Responder, public ui::ApplicationDelegate, public ui::AlertViewDelegate {
  FOUNDATION_CLASS(AppDelegate)

 public:
  // A user who left for the store from the rating alert at least this long ago counts as having
  // rated: the alert is not shown again for this version. One back sooner gets it again.
  static constexpr double kStoreReturnSeconds = 60;

  // The shared application's delegate; null when the app delegate is another class.
  static std::shared_ptr<AppDelegate> shareInstance();

  bool didFinishLaunching(ui::Application& application, const foundation::Value& options) override;
  // Starts the push client and asks for alert, badge and sound.
  void setupPush(const foundation::Value& launchOptions);
  // Whether a communication user name is stored.
  bool getLoginInfo() const;

  void didRegisterForRemoteNotifications(ui::Application& application, const std::string& deviceToken) override;
  void didFailToRegisterForRemoteNotifications(ui::Application& application, const std::string& error) override;
  void didReceiveRemoteNotification(ui::Application& application, const foundation::Value& userInfo) override;
  // Badge, then by the app's state: a banner (active), the push client's own alerts
  // (background), or the details (opened from the notification).
  void handleRemoteNotification(ui::Application& application, const foundation::Value& userInfo);
  void toSeeDetails(const foundation::Value& userInfo);
  void didReceiveLocalNotification(ui::Application& application,
                                   const services::LocalNotification& notification) override;
  bool handleOpenURL(ui::Application& application, const std::string& url) override;
  bool openURL(ui::Application& application, const std::string& url, const std::string& sourceApplication,
               const foundation::Value& annotation) override;

  void didBecomeActive(ui::Application& application) override;
  void checkVerson();
  // The update checker's answer: a release other than the running one brings up the update
  // alert (made once, shown again for later offers).
  void appUpdate(const foundation::Value& release);
  // The launch popup; tests count it.
  virtual void showPopView();
  void clickedButton(ui::AlertView& alert, int buttonIndex) override;

  void didEnterBackground(ui::Application& application) override;
  void willTerminate(ui::Application& application) override;
  // Portrait only, whatever screen is up; the status bar shows.
  ui::InterfaceOrientationMask supportedInterfaceOrientations(ui::Application& application, ui::Window*) override;

  const std::shared_ptr<ui::Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }
  // The call id the communication client's offline-call query answers with.
  const std::string& callid() const { return callid_; }
  void setCallid(std::string callid) { callid_ = std::move(callid); }
  // The download link of the release the update alert offers.
  const std::string& path() const { return path_; }
  void setPath(std::string path) { path_ = std::move(path); }
  const std::optional<foundation::DateFormatter>& dataformater() const { return dataformater_; }

  const std::shared_ptr<ui::AlertView>& alertView() const { return alertView_; }
  const std::shared_ptr<ui::AlertView>& alertEvaluate() const { return alertEvaluate_; }

  // The per-version user-defaults keys of the running version.
  static std::string firstLaunchKey();
  static std::string storeLeaveKey();

 private:
  void decideRatingOrPopup();
  void showRatingAlert();
  void postPushState(ui::Application& application);
  void showBanner(const std::string& detail, const foundation::Value& userInfo);

  std::shared_ptr<ui::AlertView> alertView_;
  std::shared_ptr<ui::AlertView> alertEvaluate_;
  std::shared_ptr<ui::Window> window_;
  std::string callid_;
  std::string path_;
  std::optional<foundation::DateFormatter> dataformater_;
};

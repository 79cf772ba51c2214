#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"

namespace services {
struct LocalNotification;
}  // namespace services

namespace ui {

class Application;
class Window;

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarStyle { Default, LightContent };

// Interface orientations (the platform's mask bits).
enum class InterfaceOrientationMask : unsigned {
  Portrait = 1u << 1,
  PortraitUpsideDown = 1u << 2,
  LandscapeRight = 1u << 3,
  LandscapeLeft = 1u << 4,
  AllButUpsideDown = (1u << 1) | (1u << 3) | (1u << 4),
  All = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
};

// Alert, badge and sound (the platform's bits: all three are 7).
enum class NotificationTypes : unsigned { None = 0, Badge = 1u << 0, Sound = 1u << 1, Alert = 1u << 2 };
constexpr NotificationTypes operator|(NotificationTypes a, NotificationTypes b) {
  return static_cast<NotificationTypes>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Where the operating system's signals reach the app. Every answer is optional: the defaults
// are the platform's.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(Application&, const foundation::Value& /*options*/) { return true; }
  virtual void didBecomeActive(Application&) {}
  virtual void willResignActive(Application&) {}
  virtual void didEnterBackground(Application&) {}
  virtual void willEnterForeground(Application&) {}
  virtual void willTerminate(Application&) {}
  virtual bool handleOpenURL(Application&, const std::string& /*url*/) { return false; }
  virtual bool openURL(Application& application, const std::string& url, const std::string& /*sourceApplication*/,
                       const foundation::Value& /*annotation*/) {
    return handleOpenURL(application, url);
  }
  virtual void didRegisterForRemoteNotifications(Application&, const std::string& /*deviceToken*/) {}
  virtual void didFailToRegisterForRemoteNotifications(Application&, const std::string& /*error*/) {}
  virtual void didReceiveRemoteNotification(Application&, const foundation::Value& /*userInfo*/) {}
  // A local notification that fired while the app was active.
  virtual void didReceiveLocalNotification(Application&, const services::LocalNotification&) {}
  virtual InterfaceOrientationMask supportedInterfaceOrientations(Application&, Window*) {
    return InterfaceOrientationMask::AllButUpsideDown;
  }
};

// Notices the application posts on the main thread, with no object.
namespace notify {
inline constexpr const char* kApplicationDidFinishLaunching = "ApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationDidBecomeActive = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActive = "ApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackground = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForeground = "ApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminate = "ApplicationWillTerminateNotification";
}  // namespace notify

// The running app: its state, windows, badge, status bar and the links it hands to other
// apps. One per process (a shared instance, dropped by foundation::resetShared()). Launching
// connects the system's side of the push and local-notification services to it: permission
// requests, device tokens, registration failures and remote notifications reach the delegate,
// and local notifications that fire while the app is active too. Main thread only.
class Application : public Responder {
  FOUNDATION_CLASS(Application)

 public:
  static Application& shared();

  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  ApplicationState state() const { return state_; }

  // What the system does to the app; the app's entry and the tests call these.
  bool launch(std::shared_ptr<ApplicationDelegate> delegate, const foundation::Value& options = {});
  void becomeActive();
  void resignActive();
  void enterBackground();
  void enterForeground();
  void terminate();
  bool isTerminated() const { return terminated_; }

  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }
  // Live windows, oldest first.
  std::vector<std::shared_ptr<Window>> windows() const;
  void addWindow(const std::shared_ptr<Window>& window);

  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int badge) { badge_ = badge; }

  // Hands the link to the system: recorded, and true when some app takes its scheme.
  bool openURL(const std::string& url);
  // Web, mail, phone, message and store links, and the schemes of the installed apps.
  bool canOpenURL(std::string_view url) const;
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }

  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool animated = false);
  Rect statusBarFrame() const;
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

  // Notification permission. The user's answer is what the test grants (by default all that
  // was asked for).
  void registerUserNotificationSettings(NotificationTypes types);
  std::optional<NotificationTypes> currentUserNotificationSettings() const;
  void registerForRemoteNotifications() { registeredForRemote_ = true; }
  // The older, single-step registration.
  void registerForRemoteNotificationTypes(NotificationTypes types);
  NotificationTypes enabledRemoteNotificationTypes() const;
  bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }

  // Window, then the delegate when it is a responder.
  std::shared_ptr<Responder> nextResponder() const override;

  // Test side.
  void setInstalledSchemesForTest(std::set<std::string> schemes) { installedSchemes_ = std::move(schemes); }
  void setGrantedNotificationTypesForTest(std::optional<NotificationTypes> types) { granted_ = types; }
  void clearOpenedURLsForTest() { openedURLs_.clear(); }

 private:
  void setState(ApplicationState state, const char* notice);
  static void connectNotificationServices();

  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::Inactive;
  bool terminated_ = false;
  std::weak_ptr<Window> keyWindow_;
  std::vector<std::weak_ptr<Window>> windows_;
  int badge_ = 0;
  std::vector<std::string> openedURLs_;
  std::set<std::string> installedSchemes_;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  bool idleTimerDisabled_ = false;
  std::optional<NotificationTypes> requestedUser_;
  std::optional<NotificationTypes> requestedRemote_;
  std::optional<NotificationTypes> granted_;
  bool registeredForRemote_ = false;
};

}  // namespace ui

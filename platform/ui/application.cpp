#include "platform/ui/application.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"
#include "platform/services/local_notifications.h"
#include "platform/services/push.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace ui {
namespace {

std::string schemeOf(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

// Schemes the phone itself answers.
bool isSystemScheme(const std::string& scheme) {
  static const char* const kSchemes[] = {"http", "https", "mailto", "tel", "telprompt", "sms", "itms", "itms-apps"};
  return std::any_of(std::begin(kSchemes), std::end(kSchemes), [&](const char* s) { return scheme == s; });
}

}  // namespace

Application& Application::shared() { return *foundation::Shared<Application>::instance(); }

void Application::setState(ApplicationState state, const char* notice) {
  state_ = state;
  foundation::NotificationCenter::defaultCenter().post(notice);
}

void Application::connectNotificationServices() {
  auto& push = services::Push::shared();
  push.onRegister = [](int types, bool withSettings) {
    auto& application = shared();
    const auto asked = static_cast<NotificationTypes>(types);
    if (withSettings) {
      application.registerUserNotificationSettings(asked);
      application.registerForRemoteNotifications();
    } else {
      application.registerForRemoteNotificationTypes(asked);
    }
  };
  push.onToken = [](const std::string& token) {
    auto& application = shared();
    if (auto delegate = application.delegate_) delegate->didRegisterForRemoteNotifications(application, token);
  };
  push.onRegistrationError = [](const std::string& error) {
    auto& application = shared();
    if (auto delegate = application.delegate_) delegate->didFailToRegisterForRemoteNotifications(application, error);
  };
  push.onRemoteNotification = [](const foundation::Value& payload) {
    auto& application = shared();
    if (auto delegate = application.delegate_) delegate->didReceiveRemoteNotification(application, payload);
  };
  // Outside the active state the system shows the notification itself; the app hears nothing.
  services::LocalNotifications::shared().onFire = [](const services::LocalNotification& notification) {
    auto& application = shared();
    auto delegate = application.delegate_;
    if (delegate && application.state_ == ApplicationState::Active) {
      delegate->didReceiveLocalNotification(application, notification);
    }
  };
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const foundation::Value& options) {
  connectNotificationServices();
  delegate_ = std::move(delegate);
  state_ = ApplicationState::Inactive;
  terminated_ = false;
  auto keepAlive = delegate_;
  const bool launched = !keepAlive || keepAlive->didFinishLaunching(*this, options);
  foundation::NotificationCenter::defaultCenter().post(notify::kApplicationDidFinishLaunching);
  return launched;
}

void Application::becomeActive() {
  if (state_ == ApplicationState::Active) return;
  if (state_ == ApplicationState::Background) enterForeground();
  auto keepAlive = delegate_;
  state_ = ApplicationState::Active;
  if (keepAlive) keepAlive->didBecomeActive(*this);
  foundation::NotificationCenter::defaultCenter().post(notify::kApplicationDidBecomeActive);
}

void Application::resignActive() {
  if (state_ != ApplicationState::Active) return;
  auto keepAlive = delegate_;
  if (keepAlive) keepAlive->willResignActive(*this);
  setState(ApplicationState::Inactive, notify::kApplicationWillResignActive);
}

void Application::enterBackground() {
  if (state_ == ApplicationState::Background) return;
  resignActive();
  auto keepAlive = delegate_;
  state_ = ApplicationState::Background;
  if (keepAlive) keepAlive->didEnterBackground(*this);
  foundation::NotificationCenter::defaultCenter().post(notify::kApplicationDidEnterBackground);
}

void Application::enterForeground() {
  if (state_ != ApplicationState::Background) return;
  auto keepAlive = delegate_;
  if (keepAlive) keepAlive->willEnterForeground(*this);
  setState(ApplicationState::Inactive, notify::kApplicationWillEnterForeground);
}

void Application::terminate() {
  if (terminated_) return;
  terminated_ = true;
  auto keepAlive = delegate_;
  if (keepAlive) keepAlive->willTerminate(*this);
  foundation::NotificationCenter::defaultCenter().post(notify::kApplicationWillTerminate);
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> live;
  for (const auto& weak : windows_) {
    if (auto window = weak.lock()) live.push_back(std::move(window));
  }
  return live;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
  std::erase_if(windows_, [](const auto& weak) { return weak.expired(); });
  windows_.push_back(window);
}

bool Application::openURL(const std::string& url) {
  openedURLs_.push_back(url);
  return canOpenURL(url);
}

bool Application::canOpenURL(std::string_view url) const {
  const std::string scheme = schemeOf(url);
  return !scheme.empty() && (isSystemScheme(scheme) || installedSchemes_.count(scheme) > 0);
}

void Application::setStatusBarStyle(StatusBarStyle style, bool) { statusBarStyle_ = style; }

void Application::setStatusBarHidden(bool hidden, bool) { statusBarHidden_ = hidden; }

Rect Application::statusBarFrame() const {
  if (statusBarHidden_) return {};
  return {0, 0, Screen::main().bounds().width(), Screen::kStatusBarHeight};
}

void Application::registerUserNotificationSettings(NotificationTypes types) { requestedUser_ = types; }

std::optional<NotificationTypes> Application::currentUserNotificationSettings() const {
  if (!requestedUser_) return std::nullopt;
  return granted_ ? granted_ : requestedUser_;
}

void Application::registerForRemoteNotificationTypes(NotificationTypes types) {
  requestedRemote_ = types;
  registeredForRemote_ = true;
}

NotificationTypes Application::enabledRemoteNotificationTypes() const {
  if (!requestedRemote_) return NotificationTypes::None;
  return granted_.value_or(*requestedRemote_);
}

std::shared_ptr<Responder> Application::nextResponder() const {
  return std::dynamic_pointer_cast<Responder>(delegate_);
}

}  // namespace ui

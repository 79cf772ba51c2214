#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/local_notifications.h"
#include "platform/services/push.h"
#include "platform/testing/harness.h"

namespace {

using foundation::Value;

// Writes down what reaches it from the notification services.
struct Listener : ui::Responder, ui::ApplicationDelegate {
  std::vector<std::string> heard;
  void didRegisterForRemoteNotifications(ui::Application&, const std::string& token) override {
    heard.push_back("token " + token);
  }
  void didFailToRegisterForRemoteNotifications(ui::Application&, const std::string& error) override {
    heard.push_back("failed " + error);
  }
  void didReceiveRemoteNotification(ui::Application&, const Value& payload) override {
    heard.push_back("remote " + foundation::textOf(foundation::get(payload, "content")));
  }
  void didReceiveLocalNotification(ui::Application&, const services::LocalNotification& notification) override {
    heard.push_back("local " + notification.alertBody);
  }
};

services::LocalNotification notice(double at, std::string body) {
  services::LocalNotification notification;
  notification.fireDate = foundation::Date{at};
  notification.alertBody = std::move(body);
  return notification;
}

TEST(Application, LaunchingConnectsTheNotificationServicesToTheDelegate) {
  testkit::Harness h;
  auto app = h.launch<Listener>();
  auto& push = services::Push::shared();
  push.registerForRemoteNotifications(services::kNotifyAlert | services::kNotifyBadge, true);
  auto& application = ui::Application::shared();
  EXPECT_EQ(application.currentUserNotificationSettings(), ui::NotificationTypes::Alert | ui::NotificationTypes::Badge);
  EXPECT_TRUE(application.isRegisteredForRemoteNotifications());
  push.registerForRemoteNotifications(services::kNotifySound, false);
  EXPECT_EQ(application.enabledRemoteNotificationTypes(), ui::NotificationTypes::Sound);

  push.deliverToken("ab");
  push.failRegistration("denied");
  push.deliverRemote({{"content", "hi"}});
  auto& schedule = services::LocalNotifications::shared();
  schedule.schedule(notice(h.now() + 10, "while inactive"));
  h.advance(10);
  h.becomeActive();
  schedule.schedule(notice(h.now() + 10, "while active"));
  h.advance(10);
  EXPECT_EQ(app->heard, (std::vector<std::string>{"token ab", "failed denied", "remote hi", "local while active"}));
}

TEST(Application, ADeviceTokensTextIsItsHexadecimalForm) {
  EXPECT_EQ(services::deviceTokenText(std::string("\x0a\x1b\x2c\x3d\x4e\x5f\x00\xff\x10", 9)), "0a1b2c3d4e5f00ff10");
  EXPECT_EQ(services::deviceTokenText(""), "");
}

}  // namespace

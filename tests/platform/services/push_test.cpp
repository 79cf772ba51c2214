#include "platform/services/push.h"

#include <gtest/gtest.h>

#include "platform/foundation/shared.h"

namespace {

using foundation::Value;
using services::Push;

class PushClient : public ::testing::Test {
 protected:
  void TearDown() override { foundation::resetShared(); }
};

TEST_F(PushClient, RecordsTheAppsRequestsInOrder) {
  auto& push = Push::shared();
  push.start("0123456789abcdef01234567", Value::object());
  push.registerForRemoteNotifications(services::kNotifyAlert | services::kNotifyBadge | services::kNotifySound, true);
  push.setLogEnabled(true);
  push.setAutoAlert(false);
  push.registerDeviceToken(std::string("\x0a\x1b\0", 3));
  push.addAlias("iPhone", "BAIDU");

  const std::vector<Push::Call> expected{
      {"start", {{"appKey", "0123456789abcdef01234567"}, {"launchOptions", Value::object()}}},
      {"registerForRemoteNotifications", {{"types", 7}, {"withSettings", true}}},
      {"setLogEnabled", {{"enabled", true}}},
      {"setAutoAlert", {{"enabled", false}}},
      {"registerDeviceToken", {{"token", foundation::makeData(std::string("\x0a\x1b\0", 3))}}},
      {"addAlias", {{"alias", "iPhone"}, {"type", "BAIDU"}}},
  };
  EXPECT_EQ(push.calls(), expected);
  EXPECT_FALSE(push.autoAlert());
}

TEST_F(PushClient, DeliveriesReachTheInstalledReceivers) {
  auto& push = Push::shared();
  push.deliverToken("ignored");  // Nobody listens yet: nothing happens.
  std::string token;
  Value payload;
  push.onToken = [&](const std::string& t) { token = t; };
  push.onRemoteNotification = [&](const Value& p) { payload = p; };
  push.deliverToken(std::string("\x01\x02", 2));
  push.deliverRemote({{"content", "你好"}});
  EXPECT_EQ(token, std::string("\x01\x02", 2));
  EXPECT_EQ(payload, (Value{{"content", "你好"}}));
}

}  // namespace

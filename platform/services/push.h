#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace services {

// Notification types of a registration, combined as a bit set: alert, badge and sound is 7.
inline constexpr int kNotifyBadge = 1;
inline constexpr int kNotifySound = 2;
inline constexpr int kNotifyAlert = 4;

// The push notification service client. The stand-in records what the app asks of it, in
// order, and stands in for the system's side too: the test side hands out a device token and
// remote notifications through onToken and onRemoteNotification, which the application object
// installs to reach its delegate. Main thread only.
class Push {
 public:
  // One request of the app: its name and its arguments.
  struct Call {
    std::string name;
    foundation::Value arguments;

    bool operator==(const Call&) const = default;
  };

  static Push& shared();

  void start(std::string appKey, foundation::Value launchOptions);
  // `withSettings`: through user-notification settings (newer systems) rather than remote-
  // notification types alone.
  void registerForRemoteNotifications(int types, bool withSettings);
  void setLogEnabled(bool enabled);
  void setAutoAlert(bool enabled);
  void registerDeviceToken(std::string token);
  void addAlias(std::string alias, std::string type);
  void didReceiveRemoteNotification(foundation::Value payload);

  // The system's deliveries; empty until the application object installs them.
  std::function<void(const std::string& token)> onToken;
  std::function<void(const foundation::Value& payload)> onRemoteNotification;

  // Test side.
  const std::vector<Call>& calls() const { return calls_; }
  bool autoAlert() const { return autoAlert_; }
  void deliverToken(const std::string& token);
  void deliverRemote(const foundation::Value& payload);

 private:
  void record(std::string name, foundation::Value arguments);

  std::vector<Call> calls_;
  bool autoAlert_ = true;
};

}  // namespace services

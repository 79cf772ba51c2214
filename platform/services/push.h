#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"

namespace services {

// Notification types of a registration, combined as a bit set: alert, badge and sound is 7.
inline constexpr int kNotifyBadge = 1;
inline constexpr int kNotifySound = 2;
inline constexpr int kNotifyAlert = 4;

// A device token's text as the app and the communication client store and send it: the
// token's description ("<0a1b2c3d 4e5f...>") without "<", ">" and blanks, which is the token
// in lower-case hexadecimal.
std::string deviceTokenText(std::string_view token);

// The push notification service client. The stand-in records what the app asks of it, in
// order, and stands in for the system's side too: a registration asks the system for the
// notification permission through onRegister, and the test side hands out a device token, a
// registration failure and remote notifications through onToken, onRegistrationError and
// onRemoteNotification. The application object installs these to reach itself and its
// delegate. Main thread only.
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

  // The system's side; empty until the application object installs them.
  std::function<void(int types, bool withSettings)> onRegister;
  std::function<void(const std::string& token)> onToken;
  std::function<void(const std::string& error)> onRegistrationError;
  std::function<void(const foundation::Value& payload)> onRemoteNotification;

  // Test side.
  const std::vector<Call>& calls() const { return calls_; }
  bool autoAlert() const { return autoAlert_; }
  void deliverToken(const std::string& token);
  void failRegistration(const std::string& error);
  void deliverRemote(const foundation::Value& payload);

 private:
  void record(std::string name, foundation::Value arguments);

  std::vector<Call> calls_;
  bool autoAlert_ = true;
};

}  // namespace services

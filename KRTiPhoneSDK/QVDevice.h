#pragma once

#include <functional>
#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVError.h"
#include "platform/base/object.h"

namespace ui {
class Application;
}  // namespace ui

class QVDeviceDelegate;

// User-defaults key of the push token's text, which the communication login sends.
inline constexpr const char* kApplicationDeviceTokenKey = "application_deviceToken";

// The communication client's one facade object for the app. So far it holds its delegate and
// the push token, and answers a logout; login, messages and calls come with the client API.
// Main thread.
class QVDevice : public foundation::Object {
  FOUNDATION_CLASS(QVDevice)

 public:
  // Made on first use (any thread) and kept for the life of the process.
  static std::shared_ptr<QVDevice> sharedInstance();

  // The object every event of the communication client is reported to; not owned.
  void setDelegate(std::weak_ptr<QVDeviceDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<QVDeviceDelegate> delegate() const { return delegate_.lock(); }

  // The push token (raw bytes) for the communication login: its hexadecimal text goes to user
  // defaults under "application_deviceToken". Nothing for an empty token.
  void application(ui::Application* application, const std::string& deviceToken);

  // Disconnects from the communication service; `completion` (may be empty) gets the result
  // once. Until the service core is attached the core is missing, so the answer is the
  // core's refusal (kQVErrorCoreMissing), at once.
  void logout(std::function<void(const QVError&)> completion);

 private:
  std::weak_ptr<QVDeviceDelegate> delegate_;
};

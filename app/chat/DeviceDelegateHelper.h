#pragma once

#include <memory>
#include <optional>

#include "KRTiPhoneSDK/QVDeviceDelegate.h"
#include "platform/base/date.h"
#include "platform/base/object.h"

// The communication client's delegate: messages, notices, connection and call events reach
// the app here. So far only the foreground marks the app delegate sets. Main thread.
class DeviceDelegateHelper : public foundation::Object, public QVDeviceDelegate {
  FOUNDATION_CLASS(DeviceDelegateHelper)

 public:
  static std::shared_ptr<DeviceDelegateHelper> sharedInstance();

  // When the app last came to the foreground; none while it is in the background.
  std::optional<foundation::Date> preDate() const { return preDate_; }
  void setPreDate(std::optional<foundation::Date> date) { preDate_ = date; }
  // Set when the app goes to the background: a return from there holds the message sound back
  // for a moment.
  bool isB2F() const { return isB2F_; }
  void setIsB2F(bool fromBackground) { isB2F_ = fromBackground; }

 private:
  std::optional<foundation::Date> preDate_;
  bool isB2F_ = false;
};

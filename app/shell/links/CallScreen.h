#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/links/NamedScreens.h"
#include "platform/ui/view_controller.h"

// Posted by the call screens when the user's coins run short; the chat screen shows its coin
// alert.
inline constexpr const char* kNotificationShowAlertCoin = "NOTIFICATION_SHOW_ALERT_COIN";

// What the shell and the screens of other subsystems ask of the outgoing call screen (the calls
// subsystem's VoipCallController, which builds on them): they make it by class name and open it
// through this. Main thread.
class CallScreen {
 public:
  static constexpr const char* kClassName = "VoipCallController";

  virtual ~CallScreen() = default;
  // Whether the screen runs a random call.
  virtual bool isRandom() const = 0;
  // A call to that partner (display name, user id, VoIP number, call type 1 for a voice call to
  // the user id), as the chat screen opens it.
  virtual void initWithCallerName(const std::string& callerName, const std::string& callerNo,
                                  const std::string& voipNo, int64_t callType) = 0;
  // The partner's account kind: 1 is never really called.
  virtual void setUserKind(int64_t kind) = 0;
  // Random calls with strangers of that sex (1 man, 2 woman).
  virtual void initWithcallSex(int64_t sex) = 0;
  // Ends the call and closes the screen.
  virtual void hangupCall() = 0;

  // A new outgoing call screen to that partner of that account kind; null while no call screen
  // is registered.
  static std::shared_ptr<ui::ViewController> make(const std::string& callerName, const std::string& callerNo,
                                                  const std::string& voipNo, int64_t callType, int64_t kind) {
    return shell::makeScreenAs<CallScreen>(kClassName, [&](CallScreen& call) {
      call.initWithCallerName(callerName, callerNo, voipNo, callType);
      call.setUserKind(kind);
    });
  }
};

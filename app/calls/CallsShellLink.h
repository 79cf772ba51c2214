#pragma once

#include <cstdint>
#include <string>

#include "app/shell/links/CallLink.h"

// The call screens as new calls open them: the video call screen, the incoming voice screen
// (made by class name, kIncomingCallScreenClass) and the random screens that take their matched
// partner's call. Installed by calls::registerClasses. Main thread.
class CallsShellLink : public CallLink {
 public:
  void presentVideoCall(const std::string& callerName, const std::string& callerAccount,
                        const std::string& callId) override;
  void routeVoiceCall(const std::string& callId, const std::string& callerAccount, const std::string& callerPhone,
                      const std::string& callerName) override;
  void pushIncomingCall(const std::string& callerName, const std::string& callerPhone, const std::string& callId,
                        const std::string& account) override;
  void askMediaSwitch(const std::string& callId, int64_t mediaType) override;
};

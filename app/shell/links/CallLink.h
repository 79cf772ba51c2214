#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/shared.h"

// The call screens that new calls open. The communication client's delegate is chat's, and the
// call screens build on the shell beside it, so chat cannot make them: calls installs its link
// when it registers its classes (calls::registerClasses). Until one is installed no call screen
// opens and a new call keeps ringing. Main thread.
class CallLink {
 public:
  virtual ~CallLink() = default;

  // The installed link, else one without call screens. Dropped by resetShared(), like every
  // other process-wide object.
  static std::shared_ptr<CallLink> current() { return foundation::Shared<CallLink>::instance(); }
  static void install(std::shared_ptr<CallLink> link) { foundation::Shared<CallLink>::reset(std::move(link)); }

  // A new video call (or video meeting call) from that caller: the video call screen is
  // presented over the selected tab, and the app is busy.
  virtual void presentVideoCall(const std::string& /*callerName*/, const std::string& /*callerAccount*/,
                                const std::string& /*callId*/) {}
  // A new voice call, by what the selected tab shows: an open random screen takes the call of
  // its matched partner, a ringing outgoing call gives way, anything else gets the incoming
  // screen.
  virtual void routeVoiceCall(const std::string& /*callId*/, const std::string& /*callerAccount*/,
                              const std::string& /*callerPhone*/, const std::string& /*callerName*/) {}
  // The incoming screen of that call (for a meeting call, `account` is the conference id), pushed
  // onto the selected tab's stack; the app is busy once it is.
  virtual void pushIncomingCall(const std::string& /*callerName*/, const std::string& /*callerPhone*/,
                                const std::string& /*callId*/, const std::string& /*account*/) {}
  // The peer asks to switch the media of a running call: the user is asked first.
  virtual void askMediaSwitch(const std::string& /*callId*/, int64_t /*mediaType*/) {}
};

#pragma once

#include <memory>

#include "KRTiPhoneSDK/VoIPCall.h"
#include "platform/foundation/value.h"

class QVVoIPManager;

// The VoIP manager the call screens drive: the communication client's, unless a test installed
// another. Main thread.
class CallsVoIP {
 public:
  // Null while the communication client has none.
  static std::shared_ptr<QVVoIPManager> manager();
  // Tests: the manager to use instead of the client's; null goes back to the client's.
  static void install(std::shared_ptr<QVVoIPManager> manager);
  // The app's delegate becomes the communication client's delegate again, when the client runs.
  static void restoreDelegate();
};

// The call of a "KNOTIFICATION_onCallEvent" notification's object.
VoIPCall callOfEvent(const foundation::Value& value);

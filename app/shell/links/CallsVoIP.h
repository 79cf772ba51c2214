#pragma once

#include <memory>

#include "KRTiPhoneSDK/VoIPCall.h"
#include "platform/foundation/value.h"

class QVVoIPManager;

// The VoIP manager the call screens drive (the communication client's, unless a test installed
// another) and whether a call runs. Chat's delegate turns new calls away while one does, and
// the call screens set and clear it. Main thread.
class CallsVoIP {
 public:
  // Null while the communication client has none.
  static std::shared_ptr<QVVoIPManager> manager();
  // Tests: the manager to use instead of the client's; null goes back to the client's.
  static void install(std::shared_ptr<QVVoIPManager> manager);
  // The app's delegate becomes the communication client's delegate again, when the client runs
  // (through ChatLink: the delegate is chat's).
  static void restoreDelegate();
  // Set when a call is answered or a screen for a new call opens, cleared when the call ends.
  static bool isCallBusy();
  static void setCallBusy(bool busy);
};

// The call of a "KNOTIFICATION_onCallEvent" notification's object.
VoIPCall callOfEvent(const foundation::Value& value);

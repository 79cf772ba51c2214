#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "platform/base/object.h"

namespace net {

// Radio access technologies of a cellular data connection, as the telephony network info names
// them.
namespace radio {
inline constexpr const char* kGPRS = "GPRS";
inline constexpr const char* kEdge = "Edge";
inline constexpr const char* kWCDMA = "WCDMA";
inline constexpr const char* kHSDPA = "HSDPA";
inline constexpr const char* kHSUPA = "HSUPA";
inline constexpr const char* kCDMA1x = "CDMA1x";
inline constexpr const char* kCDMAEVDORev0 = "CDMAEVDORev0";
inline constexpr const char* kCDMAEVDORevA = "CDMAEVDORevA";
inline constexpr const char* kCDMAEVDORevB = "CDMAEVDORevB";
inline constexpr const char* kEHRPD = "eHRPD";
inline constexpr const char* kLTE = "LTE";
}  // namespace radio

// The telephony network's information. The stand-in's technology is one process-wide text,
// none until a test sets one. Thread-safe.
class TelephonyNetworkInfo : public foundation::Object {
  FOUNDATION_CLASS(TelephonyNetworkInfo)

 public:
  // The technology of the current cellular data connection; "" when there is none.
  std::string currentRadioAccessTechnology() const;

  // Test side.
  static void setRadioAccessTechnologyForTest(std::string technology);
};

enum class PhoneCallState { Dialing, Incoming, Connected, Disconnected };

// One of the phone's own (cellular) calls.
struct PhoneCall {
  std::string callId;
  PhoneCallState state = PhoneCallState::Incoming;
};

// The system's call centre: tells its handler about every state change of the phone's own
// calls, on the global queue, for as long as the centre lives. Thread-safe.
class CallCenter : public foundation::Object {
  FOUNDATION_CLASS(CallCenter)

 public:
  using Handler = std::function<void(const PhoneCall&)>;

  void setCallEventHandler(Handler handler);

  // Test side: a phone call changes state; every live centre's handler hears of it.
  static void simulateCall(const PhoneCall& call);

 private:
  Handler handler() const;

  mutable std::mutex mutex_;
  Handler handler_;
};

}  // namespace net

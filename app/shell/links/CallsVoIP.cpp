/*
 * Answers which VoIP manager the call screens use and whether a call is running. Both answers come
 * from one process-wide VoIPState, so a manager put in by install and the busy flag live and reset
 * together.
 */
#include "app/shell/links/CallsVoIP.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "app/shell/links/ChatLink.h"
#include "platform/foundation/value.h"
#include "platform/foundation/shared.h"

namespace {

struct VoIPState {
  std::shared_ptr<QVVoIPManager> installed;
  bool callBusy = false;
};

}  // namespace

// The client's manager is asked for anew on each call and not stored here, so only an installed
// one stays fixed.
std::shared_ptr<QVVoIPManager> CallsVoIP::manager() {
  if (auto installed = foundation::Shared<VoIPState>::instance()->installed) return installed;
  return QVDevice::sharedInstance()->VoIPManager();
}

void CallsVoIP::install(std::shared_ptr<QVVoIPManager> manager) {
  foundation::Shared<VoIPState>::instance()->installed = std::move(manager);
}

void CallsVoIP::restoreDelegate() { ChatLink::current()->restoreDelegate(); }

bool CallsVoIP::isCallBusy() { return foundation::Shared<VoIPState>::instance()->callBusy; }

void CallsVoIP::setCallBusy(bool busy) { foundation::Shared<VoIPState>::instance()->callBusy = busy; }

VoIPCall callOfEvent(const foundation::Value& value) {
  VoIPCall call;
  call.callID = foundation::textOf(foundation::get(value, "callID"));
  // The number is read as 64 bits and narrowed to the unsigned 32-bit type, which keeps only the
  // low 32 bits.
  call.callStatus = static_cast<uint32_t>(foundation::longLongValue(foundation::get(value, "callStatus")));
  call.reason = foundation::longLongValue(foundation::get(value, "reason"));
  call.callType = foundation::longLongValue(foundation::get(value, "callType"));
  return call;
}

/*
 * Gives the call screens one place to get the VoIP manager and to read call events. The installed
 * manager sits in a process-wide shared object and is asked first; the client's own is the
 * fallback.
 */
#include "app/calls/CallsVoIP.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "platform/foundation/value.h"
#include "platform/foundation/shared.h"

namespace {

struct InstalledVoIPManager {
  std::shared_ptr<QVVoIPManager> manager;
};

}  // namespace

std::shared_ptr<QVVoIPManager> CallsVoIP::manager() {
  // Looked up on each call, so a change made by install takes effect at the next use, but a
  // pointer fetched earlier still refers to the old manager.
  if (auto installed = foundation::Shared<InstalledVoIPManager>::instance()->manager) return installed;
  return QVDevice::sharedInstance()->VoIPManager();
}

void CallsVoIP::install(std::shared_ptr<QVVoIPManager> manager) {
  foundation::Shared<InstalledVoIPManager>::instance()->manager = std::move(manager);
}

void CallsVoIP::restoreDelegate() {
  if (auto device = QVDevice::current()) device->setDelegate(DeviceDelegateHelper::sharedInstance());
}

VoIPCall callOfEvent(const foundation::Value& value) {
  VoIPCall call;
  call.callID = foundation::textOf(foundation::get(value, "callID"));
  // Read as a 64-bit number and narrowed, so only the low 32 bits survive.
  call.callStatus = static_cast<uint32_t>(foundation::longLongValue(foundation::get(value, "callStatus")));
  call.reason = foundation::longLongValue(foundation::get(value, "reason"));
  call.callType = foundation::longLongValue(foundation::get(value, "callType"));
  return call;
}

// The call and meeting events of the communication client's delegate. The call screens own what
// follows; here only the busy rule and the notifications that reach them.
#include <memory>
#include <optional>
#include <string>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "platform/foundation/notification_center.h"

namespace {

// Rejects the call when another one runs; true when it did.
bool rejectedAsBusy(const std::string& callId) {
  if (!DemoGlobalClass::sharedInstance()->isCallBusy()) return false;
  if (const auto voip = QVDevice::sharedInstance()->VoIPManager()) voip->rejectCall(callId, kChatCallBusyReason);
  return true;
}

foundation::Value callEventValue(const VoIPCall& call) {
  foundation::Value value = foundation::Value::object();
  value["callID"] = call.callID;
  value["caller"] = call.caller;
  value["callee"] = call.callee;
  value["callDirect"] = call.callDirect;
  value["callStatus"] = call.callStatus;
  value["callType"] = call.callType;
  value["reason"] = call.reason;
  return value;
}

}  // namespace

std::optional<std::string> DeviceDelegateHelper::onIncomingCallReceived(const std::string& callId,
                                                                         const std::string& /*callerAccount*/,
                                                                         const std::string& /*callerPhone*/,
                                                                         const std::string& /*callerName*/,
                                                                         int64_t /*callType*/) {
  rejectedAsBusy(callId);
  return std::nullopt;
}

void DeviceDelegateHelper::onCallEvents(const VoIPCall& call) {
  if (call.callStatus == kVoIPCallAnswered) DemoGlobalClass::sharedInstance()->setIsCallBusy(true);
  foundation::NotificationCenter::defaultCenter().post(kNotificationCallEvent, callEventValue(call));
}

std::optional<std::string> DeviceDelegateHelper::onMeetingCallReceived(const std::string& callId,
                                                                        int64_t /*callType*/,
                                                                        const foundation::Value& /*meetingData*/) {
  rejectedAsBusy(callId);
  return std::nullopt;
}

void DeviceDelegateHelper::onReceiveInterphoneMeetingMsg(const std::shared_ptr<QVInterphoneMeetingMsg>& msg) {
  if (!msg) return;
  foundation::NotificationCenter::defaultCenter().post(kNotificationInterphoneMeetingMsg, msg->interphoneId);
}

void DeviceDelegateHelper::onReceiveMultiVoiceMeetingMsg(const std::shared_ptr<QVMultiVoiceMeetingMsg>& msg) {
  if (!msg) return;
  foundation::NotificationCenter::defaultCenter().post(kNotificationMultiVoiceMeetingMsg, msg->roomNo);
}

void DeviceDelegateHelper::onReceiveMultiVideoMeetingMsg(const std::shared_ptr<QVMultiVideoMeetingMsg>& msg) {
  if (!msg) return;
  foundation::NotificationCenter::defaultCenter().post(kNotificationMultiVideoMeetingMsg, msg->roomNo);
}

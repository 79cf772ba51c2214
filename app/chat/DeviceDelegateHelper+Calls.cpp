// The call and meeting events of the communication client's delegate: handing a new call to the
// call screens (CallLink), or rejecting it while another runs, the busy flag, and the
// notifications that reach the call screens.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/links/CallLink.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/shell/links/ChatNotifications.h"
#include "platform/foundation/notification_center.h"

namespace {

// Intercom notices that open and close an intercom.
constexpr uint64_t kInterphoneOpened = 201;
constexpr uint64_t kInterphoneClosed = 204;

// Rejects the call when another one runs; true when it did.
bool rejectedAsBusy(const std::string& callId) {
  // Returns true even when there is no manager to send the rejection through, so callers still
  // don't open a second call screen over the running call.
  if (!CallsVoIP::isCallBusy()) return false;
  if (const auto voip = CallsVoIP::manager()) voip->rejectCall(callId, kChatCallBusyReason);
  return true;
}

// Copies the call into an object value for the notification. The key strings are what observers
// have to look up, so renaming one here means changing its readers as well.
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

// An empty string tells the client that the call was rejected as busy; nullopt means that it went
// to the call screens.
std::optional<std::string> DeviceDelegateHelper::onIncomingCallReceived(const std::string& callId,
                                                                         const std::string& callerAccount,
                                                                         const std::string& callerPhone,
                                                                         const std::string& callerName,
                                                                         int64_t callType) {
  // Cleared before the busy check, so a rejected call also drops the remembered id, and
  // onGetOfflineCallId then has nothing to give.
  if (auto app = AppDelegate::shareInstance()) app->setCallid("");
  if (rejectedAsBusy(callId)) return std::string();
  if (callType == kChatVideoCallType) {
    CallLink::current()->presentVideoCall(callerName, callerAccount, callId);
  } else {
    // Every type other than video is handled as a voice call.
    CallLink::current()->routeVoiceCall(callId, callerAccount, callerPhone, callerName);
  }
  return std::nullopt;
}

void DeviceDelegateHelper::onCallEvents(const VoIPCall& call) {
  // Raised before the notification is posted, so observers already find the call marked busy. This
  // method never lowers the flag.
  if (call.callStatus == kVoIPCallAnswered) CallsVoIP::setCallBusy(true);
  foundation::NotificationCenter::defaultCenter().post(kNotificationCallEvent, callEventValue(call));
}

// Answers as onIncomingCallReceived does, but takes the caller from the meeting data and leaves
// the remembered offline call id alone. Only the non-video route passes on the conference id.
std::optional<std::string> DeviceDelegateHelper::onMeetingCallReceived(const std::string& callId,
                                                                        int64_t callType,
                                                                        const foundation::Value& meetingData) {
  if (rejectedAsBusy(callId)) return std::string();
  const std::string name = foundation::textOf(foundation::get(meetingData, "QVMeetingDelegate_CallerName"));
  const std::string phone = foundation::textOf(foundation::get(meetingData, "QVMeetingDelegate_CallerPhone"));
  if (callType == kChatVideoCallType) {
    CallLink::current()->presentVideoCall(name, phone, callId);
  } else {
    CallLink::current()->pushIncomingCall(name, phone, callId,
                                          foundation::textOf(foundation::get(meetingData, "QVMeetingDelegate_CallerConfId")));
  }
  return std::nullopt;
}

void DeviceDelegateHelper::onSwitchCallMediaTypeRequest(const std::string& callId, int64_t mediaType) {
  CallLink::current()->askMediaSwitch(callId, mediaType);
}

// Gives nullopt rather than an empty string when there is no app object or no remembered id. The
// id is not cleared by reading it.
std::optional<std::string> DeviceDelegateHelper::onGetOfflineCallId() {
  auto app = AppDelegate::shareInstance();
  if (!app || app->callid().empty()) return std::nullopt;
  return app->callid();
}

void DeviceDelegateHelper::onReceiveInterphoneMeetingMsg(const std::shared_ptr<QVInterphoneMeetingMsg>& msg) {
  if (!msg) return;
  // A reference to the app-wide list, so the changes below are seen by its other users.
  auto& open = DemoGlobalClass::sharedInstance()->interphoneArray();
  const std::string& id = msg->interphoneId;
  const auto found = std::find(open.begin(), open.end(), id);
  // The search keeps ids unique: two opening notices for the same intercom leave one entry.
  if (msg->type == kInterphoneOpened && !id.empty() && found == open.end()) open.push_back(id);
  // The iterator is still valid here: push_back could invalidate it, but runs only for type 201,
  // and this line only for 204.
  if (msg->type == kInterphoneClosed && !id.empty() && found != open.end()) open.erase(found);
  // Posted for every notice, including repeated ones and types that leave the list unchanged.
  foundation::NotificationCenter::defaultCenter().post(kNotificationInterphoneMeetingMsg, msg->interphoneId);
}

// Observers get only the room number, not the kind of event, so they must look up anything else
// themselves.
void DeviceDelegateHelper::onReceiveMultiVoiceMeetingMsg(const std::shared_ptr<QVMultiVoiceMeetingMsg>& msg) {
  if (!msg) return;
  foundation::NotificationCenter::defaultCenter().post(kNotificationMultiVoiceMeetingMsg, msg->roomNo);
}

void DeviceDelegateHelper::onReceiveMultiVideoMeetingMsg(const std::shared_ptr<QVMultiVideoMeetingMsg>& msg) {
  if (!msg) return;
  foundation::NotificationCenter::defaultCenter().post(kNotificationMultiVideoMeetingMsg, msg->roomNo);
}

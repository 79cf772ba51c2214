// The call and meeting events of the communication client's delegate: routing a new call to the
// screen that takes it (or rejecting it while another runs), the busy flag, and the notifications
// that reach the call screens.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "app/calls/CallsVoIP.h"
#include "app/calls/IncomingCallScreen.h"
#include "app/calls/MediaSwitchPrompt.h"
#include "app/calls/VideoViewController.h"
#include "app/calls/VoipCallController.h"
#include "app/shell/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/CusTabBarController.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"

namespace {

// Intercom notices that open and close an intercom.
constexpr uint64_t kInterphoneOpened = 201;
constexpr uint64_t kInterphoneClosed = 204;

// Rejects the call when another one runs; true when it did.
bool rejectedAsBusy(const std::string& callId) {
  if (!DemoGlobalClass::sharedInstance()->isCallBusy()) return false;
  if (const auto voip = CallsVoIP::manager()) voip->rejectCall(callId, kChatCallBusyReason);
  return true;
}

void setCallBusy() { DemoGlobalClass::sharedInstance()->setIsCallBusy(true); }

// The navigation stack of the main tab bar's selected tab.
std::shared_ptr<ui::NavigationController> currentCallStack() {
  auto tabs = AppGeneral::rootTabBar();
  return tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
}

// The first call screen on the messages tab's stack, when it runs random calls.
std::shared_ptr<VoipCallController> randomScreenOfMessagesTab() {
  auto tabs = AppGeneral::rootTabBar();
  if (!tabs || tabs->viewControllers().size() <= CusTabBarController::kMessagesTab) return nullptr;
  auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[CusTabBarController::kMessagesTab]);
  if (!stack) return nullptr;
  for (const auto& screen : stack->viewControllers()) {
    if (auto call = std::dynamic_pointer_cast<VoipCallController>(screen)) return call->isRandom() ? call : nullptr;
  }
  return nullptr;
}

// A random screen answers on its own only the partner it was matched with; anyone else rings
// on the incoming screen like any call.
bool callsFromMatchedPartner(const VoipCallController& screen, const std::string& caller) {
  const auto& match = screen.randomPerson();
  const auto partner = match ? match->otherPeople() : nullptr;
  return partner && !caller.empty() && partner->userId() == caller;
}

void handOverToRandomScreen(const std::string& callId, const std::string& caller) {
  foundation::Value call = foundation::Value::object();
  call["CALLID"] = callId;
  call["CALLNO"] = caller;
  foundation::NotificationCenter::defaultCenter().post(kNotificationAcceptPhone, call);
  setCallBusy();
}

void presentVideoScreen(const std::string& name, const std::string& account, const std::string& callId) {
  auto stack = currentCallStack();
  if (!stack) return;
  auto video = foundation::make<VideoViewController>();
  video->initWithCallerName(name, account, VideoViewController::kIncomingCall);
  video->setCallID(callId);
  stack->presentViewController(foundation::make<ui::NavigationController>(video), true);
  setCallBusy();
}

// Made by name: without an incoming screen in the build nothing opens and the call keeps ringing.
void pushIncomingScreen(const std::string& name, const std::string& phone, const std::string& callId,
                        const std::string& account) {
  auto stack = currentCallStack();
  auto made = foundation::ClassRegistry::create(kIncomingCallScreenClass);
  auto screen = std::dynamic_pointer_cast<ui::ViewController>(made);
  auto* incoming = dynamic_cast<IncomingCallScreen*>(made.get());
  if (!stack || !screen || !incoming) return;
  incoming->initWithName(name, phone, callId);
  incoming->setContactVoip(account);
  incoming->setStatus(kIncomingCallRinging);
  screen->setHidesBottomBarWhenPushed(true);
  stack->pushViewController(screen, true);
  setCallBusy();
}

// A voice call by what the current stack shows: a random screen takes its partner's call, a
// ringing outgoing call gives way, anything else gets the incoming screen.
void routeVoiceCall(const std::string& callId, const std::string& caller, const std::string& phone,
                    const std::string& name) {
  auto stack = currentCallStack();
  auto top = stack ? std::dynamic_pointer_cast<VoipCallController>(stack->topViewController()) : nullptr;
  if (top && top->isRandom()) {
    if (callsFromMatchedPartner(*top, caller)) return handOverToRandomScreen(callId, caller);
  } else if (top) {
    top->hangupCall();
    stack->popViewController(true);
  } else if (auto random = randomScreenOfMessagesTab(); random && callsFromMatchedPartner(*random, caller)) {
    AppGeneral::sharedInstance()->setCusTabbarSelectIndex(CusTabBarController::kMessagesTab);
    return handOverToRandomScreen(callId, caller);
  }
  pushIncomingScreen(name, phone, callId, caller);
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
                                                                         const std::string& callerAccount,
                                                                         const std::string& callerPhone,
                                                                         const std::string& callerName,
                                                                         int64_t callType) {
  if (auto app = AppDelegate::shareInstance()) app->setCallid("");
  if (rejectedAsBusy(callId)) return std::string();
  if (callType == kChatVideoCallType) {
    presentVideoScreen(callerName, callerAccount, callId);
  } else {
    routeVoiceCall(callId, callerAccount, callerPhone, callerName);
  }
  return std::nullopt;
}

void DeviceDelegateHelper::onCallEvents(const VoIPCall& call) {
  if (call.callStatus == kVoIPCallAnswered) DemoGlobalClass::sharedInstance()->setIsCallBusy(true);
  foundation::NotificationCenter::defaultCenter().post(kNotificationCallEvent, callEventValue(call));
}

std::optional<std::string> DeviceDelegateHelper::onMeetingCallReceived(const std::string& callId,
                                                                        int64_t callType,
                                                                        const foundation::Value& meetingData) {
  if (rejectedAsBusy(callId)) return std::string();
  const std::string name = foundation::textOf(foundation::get(meetingData, "QVMeetingDelegate_CallerName"));
  const std::string phone = foundation::textOf(foundation::get(meetingData, "QVMeetingDelegate_CallerPhone"));
  if (callType == kChatVideoCallType) {
    presentVideoScreen(name, phone, callId);
  } else {
    pushIncomingScreen(name, phone, callId,
                       foundation::textOf(foundation::get(meetingData, "QVMeetingDelegate_CallerConfId")));
  }
  return std::nullopt;
}

void DeviceDelegateHelper::onSwitchCallMediaTypeRequest(const std::string& callId, int64_t mediaType) {
  MediaSwitchPrompt::ask(callId, mediaType);
}

std::optional<std::string> DeviceDelegateHelper::onGetOfflineCallId() {
  auto app = AppDelegate::shareInstance();
  if (!app || app->callid().empty()) return std::nullopt;
  return app->callid();
}

void DeviceDelegateHelper::onReceiveInterphoneMeetingMsg(const std::shared_ptr<QVInterphoneMeetingMsg>& msg) {
  if (!msg) return;
  auto& open = DemoGlobalClass::sharedInstance()->interphoneArray();
  const std::string& id = msg->interphoneId;
  const auto found = std::find(open.begin(), open.end(), id);
  if (msg->type == kInterphoneOpened && !id.empty() && found == open.end()) open.push_back(id);
  if (msg->type == kInterphoneClosed && !id.empty() && found != open.end()) open.erase(found);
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

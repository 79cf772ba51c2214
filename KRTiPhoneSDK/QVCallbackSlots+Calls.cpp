// Slots of calls (47-57): each copies its arguments on the core's thread and hands them to a
// call handler of the facade on the main thread, through the parse queue.

#include <string>

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/format.h"
#include "servicecore/source/KRTClient.h"

namespace {

// Turns the core's call events into calls of the facade's call handlers. An event that is no more
// than a call id goes through callIdEvent as a plain string; one with further values is packed
// into a dictionary, begun by withCallId, and goes through dictionaryEvent. Both helpers pass the
// parse queue first, which keeps call events in order with each other and with the other queued
// events. Most debug lines are written at once on the core's thread, so they can appear before the
// handler of an earlier event has run.
constexpr int32_t kCallerDataType = 2;
constexpr int kCallerDataBuffer = 1024;

// Takes the bytes as they are and turns null into an empty string, so the slots need no null check
// of their own before logging or queueing an id.
std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

void printLineNow(const std::string& line) {
  if (const auto device = QVDevice::current()) device->printDebugLog(line);
}

// Runs a handler that takes a call id on the main thread.
void callIdEvent(void (QVDevice::*handler)(const std::string&), std::string callId) {
  qvbridge::onParseQueue([handler, callId = std::move(callId)](QVDevice& device) {
    // Posts to the main loop itself, since onMainThread only fits handlers that take a dictionary.
    // The weak reference is locked there, so the event is dropped if the facade has gone in
    // between.
    foundation::RunLoop::main().post([weak = device.weakSelf<QVDevice>(), handler, callId] {
      if (const auto current = weak.lock()) (current.get()->*handler)(callId);
    });
  });
}

void dictionaryEvent(qvbridge::Handler handler, QVResultDictionary event) {
  qvbridge::onParseQueue([handler, event = std::move(event)](QVDevice& device) {
    // The captured dictionary is const inside the lambda, so it is copied here, not moved.
    qvbridge::onMainThread(device, handler, event);
  });
}

QVResultDictionary withCallId(const char* callId) {
  QVResultDictionary event;
  event.set(kQVVoIPCallId, textOf(callId));
  return event;
}

}  // namespace

namespace qvslot {

void onQueryOfflineCall(uint32_t clientNo, int32_t reason) {
  // This answer ends with the debug line: nothing is queued and no handler is called.
  printLineNow(foundation::format("onQueryOfflineCall clientNo=%d,reason=%d", clientNo, reason));
}

void onMakeCallBack(uint32_t clientNo, int32_t reason) {
  qvbridge::onParseQueue([clientNo, reason](QVDevice& device) {
    device.printDebugLog(foundation::format("onMakeCallBack clientNo=%d,reason=%d", clientNo, reason));
    qvbridge::onMainThread(device, &QVDevice::onCallbackReason_Argv1, QVResultDictionary(clientNo, reason));
  });
}

void onIncomingCallReceived(int32_t callType, const char* callId, const char* caller) {
  // Leaves before the caller data is fetched, as without a facade nobody would receive the call.
  if (!QVDevice::current()) return;
  printLineNow(foundation::format("onIncomingCallReceived callType=%d callid=%s caller=%s", callType, textOf(callId),
                                  textOf(caller)));
  // Zero-filled, so if the core writes nothing the text built from it below is empty.
  char callerData[kCallerDataBuffer] = {};
  // Asked for on the core's thread while the event is being delivered; the parse-queue item only
  // carries the copied text.
  KRTClient::getUserData(kCallerDataType, callerData, sizeof callerData);
  QVResultDictionary event = withCallId(callId);
  event.set(kQVVoIPCallType, callType);
  event.set(kQVVoIPCallerId, textOf(caller));
  event.set(kQVVoIPCallerData, std::string(callerData));
  dictionaryEvent(&QVDevice::onVoIP_CallIncomingCallback, std::move(event));
}

void onCallProceeding(const char* callId) {
  printLineNow(foundation::format("onCallProceeding callid=%s", textOf(callId)));
  callIdEvent(&QVDevice::onVoIP_CallProceedingCallback, textOf(callId));
}

void onCallAlerting(const char* callId) {
  printLineNow(foundation::format("onCallAlerting callid=%s", textOf(callId)));
  callIdEvent(&QVDevice::onVoIP_CallAlertingCallback, textOf(callId));
}

void onCallAnswered(const char* callId) {
  printLineNow(foundation::format("onCallAnswered callid=%s", textOf(callId)));
  callIdEvent(&QVDevice::onVoIP_CallAnsweredCallback, textOf(callId));
}

void onCallReleased(const char* callId, int32_t reason) {
  printLineNow(foundation::format("onCallReleased callid=%s reason=%d", textOf(callId), reason));
  // The reason picks the handler: 0 reports a released call with its id alone, and any other
  // value, say 5, reports a failed call with the id and that reason. One event never reaches both
  // handlers.
  if (reason == 0) return callIdEvent(&QVDevice::onVoIP_CallReleasedCallback, textOf(callId));
  QVResultDictionary event = withCallId(callId);
  event.set(kQVResultReason, reason);
  dictionaryEvent(&QVDevice::onVoIP_CallFailedCallback, std::move(event));
}

void call_dtmfReceived(const char* callId, int32_t digit) {
  QVResultDictionary event = withCallId(callId);
  // The digit arrives as a character code and becomes a text of one character: 53 gives "5" and 35
  // gives "#".
  event.set(kQVResultCallbackData, std::string(1, static_cast<char>(digit)));
  dictionaryEvent(&QVDevice::onVoIP_ReceivedDTMFCallback, std::move(event));
}

void onSwitchCallMediaTypeRequest(const char* callId, int32_t video) {
  QVResultDictionary event = withCallId(callId);
  event.set(kQVResultCallbackData, video);
  dictionaryEvent(&QVDevice::onVoIP_SwitchCallMediaTypeRequestCallback, std::move(event));
}

void onSwitchCallMediaTypeResponse(const char* callId, int32_t video) {
  QVResultDictionary event = withCallId(callId);
  event.set(kQVResultCallbackData, video);
  dictionaryEvent(&QVDevice::onVoIP_SwitchCallMediaTypeResponseCallback, std::move(event));
}

void onRemoteVideoRatio(const char* callIdOrConferenceId, int32_t width, int32_t height, bool isVideoConference,
                        const char* member) {
  // The id may be that of a call or of a conference and is stored under the same key for both; the
  // handler has to read kQVVoIPIsConference to know which one it holds.
  QVResultDictionary event = withCallId(callIdOrConferenceId);
  event.set(kQVVoIPMember, textOf(member));
  event.set(kQVVoIPWidth, width);
  event.set(kQVVoIPHeight, height);
  event.set(kQVVoIPIsConference, isVideoConference);
  dictionaryEvent(&QVDevice::onVoIP_RemoteVideoRatioChange, std::move(event));
}

}  // namespace qvslot

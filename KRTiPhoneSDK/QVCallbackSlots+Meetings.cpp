// Slots of meetings (58-70): each logs, copies its arguments and hands them, decoded on the
// parse queue, to a meeting handler of the facade on the main thread.

#include <string>

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMeetingModels.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"

namespace {


// Moves meeting answers and notices from the core to the facade's meeting handlers. Answers with
// plain values are packed on the core's thread and only forwarded by the parse queue, while JSON
// lists are parsed there before the result goes to the main thread. Notices take a third way:
// qvMeetingNotice sorts them into interphone, voice or video messages, and each goes to its
// handler as a typed object, not a dictionary. Debug lines with the raw arguments are written
// first, on the core's thread.
void printMeetingLine(const std::string& line) {
  if (const auto device = QVDevice::current()) device->printDebugLog(line);
}

// For results that are already complete. They could go straight to the main loop, but passing the
// serial queue keeps them behind earlier answers that are still being parsed. The captured
// dictionary is const in the lambda and is therefore copied.
void toMeetingHandler(qvbridge::Handler handler, QVResultDictionary result) {
  qvbridge::onParseQueue(
      [handler, result = std::move(result)](QVDevice& device) { qvbridge::onMainThread(device, handler, result); });
}

// An answer with a JSON list: parsed on the parse queue (an empty dictionary when it does not
// parse).
void listAnswer(const char* name, qvbridge::Handler handler, uint32_t clientNo, int32_t reason, const char* json) {
  printMeetingLine(foundation::format("%s clientNo=%d,reason=%d,jsonString=%s", name, clientNo, reason, qvbridge::coreText(json)));
  // Only the pointer to `name` is captured, so callers must pass text of static lifetime, as the
  // slots below do with their literals.
  qvbridge::onParseQueue([name, handler, clientNo, reason, text = qvbridge::coreText(json)](QVDevice& device) {
    QVResultDictionary result(clientNo, reason);
    auto parsed = foundation::json::parse(text);
    if (parsed) {
      // Has to stay before the next step, which moves the parsed value out and leaves nothing
      // dependable to print.
      device.printDebugLog(foundation::format("%s jsonObject=%@", name, *parsed));
      result.set(kQVResultCallbackData, std::move(*parsed));
    } else {
      // Stands in for the missing answer, so the handler finds a JSON value under the key and is
      // called even for unreadable text.
      result.set(kQVResultCallbackData, foundation::Value::object());
    }
    qvbridge::onMainThread(device, handler, std::move(result));
  });
}

// For answers made of client number and reason alone: one debug line at once, then the common road
// of toMeetingHandler.
void plainAnswer(const char* name, qvbridge::Handler handler, uint32_t clientNo, int32_t reason) {
  printMeetingLine(foundation::format("%s clientNo=%d,reason=%d", name, clientNo, reason));
  toMeetingHandler(handler, QVResultDictionary(clientNo, reason));
}

// The counterpart of onMainThread for handlers that take a message object. The posted block shares
// ownership of the message but holds the facade weakly, so a facade that is gone by then means a
// dropped notice, not a longer life for the facade.
template <class Msg>
void toNoticeHandler(QVDevice& device, void (QVDevice::*handler)(const std::shared_ptr<Msg>&),
                     std::shared_ptr<Msg> msg) {
  foundation::RunLoop::main().post([weak = device.weakSelf<QVDevice>(), handler, msg = std::move(msg)] {
    if (const auto current = weak.lock()) (current.get()->*handler)(msg);
  });
}

QVResultDictionary memberVideoResult(int32_t reason, const char* conferenceId, const char* member) {
  // The core gives no client number with these events, so 0 is filled in, and reason 0 becomes
  // kAnswerOk while other reasons stay as they are.
  QVResultDictionary result(0, reason == 0 ? kAnswerOk : reason);
  result.set(kQVResultCallbackData, qvbridge::coreText(conferenceId));
  result.set(kQVResultId, qvbridge::coreText(member));
  return result;
}

}  // namespace

namespace qvslot {

void onRequestConferenceMemberVideo(int32_t reason, const char* conferenceId, const char* member) {
  // The -5 appears only in this debug line, and the -6 of the cancel slot likewise; the dictionary
  // carries client number 0, so handlers cannot look for these values.
  printMeetingLine(foundation::format("onRequestConferenceMemberVideo clientNo=%d,reason=%d,conferenceId=%s,member=%s",
                                      -5, reason, qvbridge::coreText(conferenceId), qvbridge::coreText(member)));
  toMeetingHandler(&QVDevice::onMeeting_RequestVideoCallBack, memberVideoResult(reason, conferenceId, member));
}

void onCancelConferenceMemberVideo(int32_t reason, const char* conferenceId, const char* member, int32_t) {
  printMeetingLine(foundation::format("onCancelConferenceMemberVideo clientNo=%d,reason=%d,conferenceId=%s,member=%s",
                                      -6, reason, qvbridge::coreText(conferenceId), qvbridge::coreText(member)));
  toMeetingHandler(&QVDevice::onMeeting_CancelVideoCallBack, memberVideoResult(reason, conferenceId, member));
}

void onReceiveMultimediaMeetingMessage(uint32_t var, const char* json) {
  // Null and empty text are dropped before anything is logged or queued.
  if (!json || !*json) return;
  printMeetingLine(foundation::format("onReceiveMultimediaMeetingMessage var=%d,jsonString=%s", var, json));
  qvbridge::onParseQueue([var, text = qvbridge::coreText(json)](QVDevice& device) {
    const auto parsed = foundation::json::parse(text);
    // A notice that does not parse ends here without a call to any handler; unlike an answer, it
    // has no request waiting to be finished.
    if (!parsed) return;
    device.printDebugLog(foundation::format("onReceiveMultimediaMeetingMessage jsonObject=%@", *parsed));
    QVMeetingNotice notice = qvMeetingNotice(var, *parsed);
    // Switches the loudspeaker off for these two notice kinds, but only if the notice decoded to a
    // voice or video message: 303 with a voice message does it, 303 with neither leaves the
    // speaker alone. It runs on the parse queue before the messages are posted, so the call is
    // made before the handler sees the notice.
    if (var == 303 || var == 603) {
      if (notice.voice || notice.video) KRTClient::setLoudSpeakerStatus(false);
    }
    // The three parts are tested one by one, not as alternatives: each part that is set is posted
    // to its own handler, in this order, and a notice with none of them set reaches no handler.
    if (notice.interphone) toNoticeHandler(device, &QVDevice::onMeeting_ReceiveInterphoneMessage, notice.interphone);
    if (notice.voice) toNoticeHandler(device, &QVDevice::onMeeting_ReceiveMultiVoiceMessage, notice.voice);
    if (notice.video) toNoticeHandler(device, &QVDevice::onMeeting_ReceiveMultiVideoMessage, notice.video);
  });
}

void onCreateMultimediaMeeting(uint32_t clientNo, int32_t reason, const char* meetingId) {
  printMeetingLine(foundation::format("onCreateMultimediaMeeting clientNo=%d,reason=%d,meetingid=%s", clientNo, reason,
                                      qvbridge::coreText(meetingId)));
  QVResultDictionary result(clientNo, reason);
  // The id is copied into the dictionary while still on the core's thread, since the pointer
  // belongs to the core; null becomes an empty id.
  result.set(kQVResultCallbackData, qvbridge::coreText(meetingId));
  toMeetingHandler(&QVDevice::onMeeting_CreateMultimediaMeetingCallBack, std::move(result));
}

void onQueryMeetingMembers(uint32_t clientNo, int32_t reason, const char* json) {
  listAnswer("onQueryMeetingMembers", &QVDevice::onMeeting_QueryMeetingMembersCallBack, clientNo, reason, json);
}

void onDismissMultiMediaMeeting(uint32_t clientNo, int32_t reason) {
  plainAnswer("onDismissMultiMediaMeeting", &QVDevice::onMeeting_DismissMultiMediaMeetingCallBack, clientNo, reason);
}

void onQueryMultiMediaMeetings(uint32_t clientNo, int32_t reason, const char* json) {
  listAnswer("onQueryMultiMediaMeetings", &QVDevice::onMeeting_QueryMultiMediaMeetingsCallBack, clientNo, reason, json);
}

void onDeleteMemberMultiMediaMeeting(uint32_t clientNo, int32_t reason) {
  // Goes to the general handler that simple group answers and onMakeCallBack use too, not to a
  // meeting handler of its own.
  plainAnswer("onDeleteMemberMultiMediaMeeting", &QVDevice::onCallbackReason_Argv1, clientNo, reason);
}

void onInviteJoinMultiMediaMeeting(uint32_t clientNo, int32_t reason) {
  plainAnswer("onInviteJoinMultiMediaMeeting", &QVDevice::onMeeting_InviteJoinMultiMediaMeetingCallBack, clientNo,
              reason);
}

void onCreateInterphoneMeeting(uint32_t clientNo, int32_t reason, const char* interphoneId) {
  printMeetingLine(foundation::format("onCreateInterphoneMeeting clientNo=%d,reason=%d,meetingid=%s", clientNo, reason,
                                      qvbridge::coreText(interphoneId)));
  QVResultDictionary result(clientNo, reason);
  result.set(kQVResultCallbackData, qvbridge::coreText(interphoneId));
  toMeetingHandler(&QVDevice::onMeeting_CreateInterphoneMeetingCallBack, std::move(result));
}

void onControlInterphoneMic(uint32_t clientNo, int32_t reason, const char* controller) {
  printMeetingLine(foundation::format("onControlInterphoneMic clientNo=%d,reason=%d,controller=%s", clientNo, reason,
                                      qvbridge::coreText(controller)));
  QVResultDictionary result(clientNo, reason);
  // The controller is stored as an owned text, where null counts as empty, next to the reason
  // under the usual data key.
  result.set(kQVResultCallbackData, std::any(qvbridge::coreText(controller)));
  toMeetingHandler(&QVDevice::onMeeting_ControlInterphoneMicCallBack, std::move(result));
}

void onPublishVideo(uint32_t clientNo, int32_t reason) {
  plainAnswer("onPublishVideo", &QVDevice::onMeeting_PublishVideoCallBack, clientNo, reason);
}

void onUnpublishVideo(uint32_t clientNo, int32_t reason) {
  plainAnswer("onUnpublishVideo", &QVDevice::onMeeting_PublishVideoCallBack, clientNo, reason);
}

}  // namespace qvslot

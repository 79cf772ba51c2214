// Meeting answers and notices.

#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMeetingManagerImplement.h"
#include "KRTiPhoneSDK/QVMeetingModels.h"
#include "KRTiPhoneSDK/QVPendingRequest.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"

namespace {

// Compares the answer's reason, read as int32_t, with kAnswerOk. The two create handlers use it to
// choose between going on to a join and answering the app directly.
bool isOk(const QVResultDictionary& result) { return qvValueOr<int32_t>(result[kQVResultReason]) == kAnswerOk; }

}  // namespace

// Ends in one of two ways once a request record is found: the new meeting is joined at once and
// the join answers the app, or the completion gets the error and the meeting id here.
void QVDevice::onMeeting_CreateMultimediaMeetingCallBack(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  std::string meetingId = qvValueOr<std::string>(result[kQVResultCallbackData]);
  // An id longer than kQVShortMeetingIdLength is cut to its first characters, and the full one is
  // stored under that short key so finishMemberVideo can turn it back. An id of exactly that
  // length stays as it is. This comes before the record check, so the pair is kept even for an
  // answer no request claims.
  if (meetingId.size() > kQVShortMeetingIdLength) {
    const std::string shortId = meetingId.substr(0, kQVShortMeetingIdLength);
    QVShareData::sharedInstance()->setLongMeetingId(shortId, meetingId);
    meetingId = shortId;
  }
  if (!record) return;
  const auto params = qvValueOr<std::shared_ptr<QVCreateMeetingParams>>(record->argv1);
  // The join receives the completion and this handler returns, so the app isn't answered from both
  // places. If any condition fails, a successful answer still reports its id through the code
  // below.
  if (isOk(result) && params && params->autoJoin && meetingManagerImp_) {
    meetingManagerImp_->joinMeetingAndIsKey(meetingId, params->meetingType, params->meetingPwd, true,
                                            record->oneObjectCompletion());
    return;
  }
  if (auto completion = record->oneObjectCompletion()) {
    // The block runs later, when the result reference may no longer be valid, so the error is
    // worked out now and everything is captured by value.
    performBlockOnMainThread([completion, error = pendingAnswerError(result), meetingId] { completion(error, meetingId); });
  }
}

void QVDevice::onMeeting_QueryMeetingMembersCallBack(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  // Leaving here also skips the prefix handling below: a prefix is taken only from an answer that
  // somebody waits for.
  if (!record || !record->oneObjectCompletion()) return;
  const auto answer = qvValueOr<foundation::Value>(result[kQVResultCallbackData]);
  const foundation::Value& prefixValue = foundation::get(answer, "voipprefix");
  const auto registry = QVShareData::sharedInstance();
  // Only a non-empty prefix that differs from the stored one is acted on, so repeated answers with
  // the same prefix don't set the core again.
  if (prefixValue.is_string() && !prefixValue.get<std::string>().empty() &&
      prefixValue.get<std::string>() != registry->appPrefix()) {
    const std::string prefix = prefixValue.get<std::string>();
    registry->setAppPrefix(prefix);
    const std::string own = username();
    // An account name that starts with the prefix and is 14 or 16 characters long counts as
    // already carrying it. With prefix "12345678", the name "12345678000001" changes nothing,
    // while "alice" makes the core get "12345678$".
    if (!(own.rfind(prefix, 0) == 0 && (own.size() == 14 || own.size() == 16))) {
      KRTClient::setVideoConferenceLocalNamePrefix((prefix + "$").c_str());
    }
  }
  auto members = qvMeetingMembers(answer, qvValueOr<int64_t>(record->argv1));
  performBlockOnMainThread([completion = record->oneObjectCompletion(), error = pendingAnswerError(result),
                            members = std::move(members)] { completion(error, members); });
}

void QVDevice::onMeeting_DismissMultiMediaMeetingCallBack(const QVResultDictionary& result) {
  onCallbackReason_Argv1(result);
}

void QVDevice::onMeeting_QueryMultiMediaMeetingsCallBack(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  if (!record || !record->oneObjectCompletion()) return;
  const auto answer = qvValueOr<foundation::Value>(result[kQVResultCallbackData]);
  QVLongMeetingIds longIds;
  auto rooms = qvMeetingRooms(answer, qvValueOr<int64_t>(record->argv1), longIds);
  const auto registry = QVShareData::sharedInstance();
  // The full ids collected by qvMeetingRooms are stored before the completion is queued, so the
  // app can't hold a short id from this list before its full id can be looked up.
  for (const auto& [shortId, fullId] : longIds) registry->setLongMeetingId(shortId, fullId);
  performBlockOnMainThread([completion = record->oneObjectCompletion(), error = pendingAnswerError(result),
                            rooms = std::move(rooms)] { completion(error, rooms); });
}

void QVDevice::onMeeting_DeleteMemberMultiMediaMeetingCallBack(const QVResultDictionary& result) {
  onCallbackReason_Argv1(result);
}

void QVDevice::onMeeting_InviteJoinMultiMediaMeetingCallBack(const QVResultDictionary& result) {
  onCallbackReason_Argv1(result);
}

void QVDevice::onMeeting_CreateInterphoneMeetingCallBack(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  if (!record) return;
  const std::string interphoneId = qvValueOr<std::string>(result[kQVResultCallbackData]);
  // Unlike the multimedia create, success leads to a join without any autoJoin choice and with an
  // empty password, and the join takes over the completion. The code after this branch therefore
  // serves failed answers only.
  if (isOk(result)) {
    if (meetingManagerImp_) {
      meetingManagerImp_->joinMeetingAndIsKey(interphoneId, kQVMeetingInterphone, "", true,
                                              record->oneObjectCompletion());
    }
    return;
  }
  if (auto completion = record->oneObjectCompletion()) {
    performBlockOnMainThread(
        [completion, error = pendingAnswerError(result), interphoneId] { completion(error, interphoneId); });
  }
}

void QVDevice::onMeeting_ControlInterphoneMicCallBack(const QVResultDictionary& result) {
  onCallbackReason_CallBackData(result);
}

void QVDevice::onMeeting_PublishVideoCallBack(const QVResultDictionary& result) { onCallbackReason_Argv1(result); }

// Shared end of the request and cancel answers; kind picks which stored callback is used. The
// record comes from QVShareData by that kind, not from takePendingRequest as in the create and
// query handlers.
void QVDevice::finishMemberVideo(const QVResultDictionary& result, int kind) {
  std::string conferenceId = qvValueOr<std::string>(result[kQVResultCallbackData]);
  const std::string member = qvValueOr<std::string>(result[kQVResultId]);
  const auto registry = QVShareData::sharedInstance();
  // Replaces a short id with the full one stored earlier by the create or query handlers. An empty
  // lookup means no such pair is known, and the id goes to the app as it came.
  if (std::string full = registry->longMeetingId(conferenceId); !full.empty()) conferenceId = std::move(full);
  const auto record = registry->getMemberVideoCallBack(kind);
  if (!record || !record->twoObjectCompletion()) return;
  performBlockOnMainThread([completion = record->twoObjectCompletion(), error = pendingAnswerError(result), conferenceId,
                            member] { completion(error, conferenceId, member); });
}

void QVDevice::onMeeting_RequestVideoCallBack(const QVResultDictionary& result) {
  finishMemberVideo(result, kQVMemberVideoRequest);
}

void QVDevice::onMeeting_CancelVideoCallBack(const QVResultDictionary& result) {
  finishMemberVideo(result, kQVMemberVideoCancel);
}

void QVDevice::onMeeting_ReceiveInterphoneMessage(const std::shared_ptr<QVInterphoneMeetingMsg>& msg) {
  // Notices go to the delegate directly, on the thread that calls this method, whereas the
  // completions above are posted to the main thread.
  if (const auto delegate = this->delegate()) delegate->onReceiveInterphoneMeetingMsg(msg);
}

void QVDevice::onMeeting_ReceiveMultiVoiceMessage(const std::shared_ptr<QVMultiVoiceMeetingMsg>& msg) {
  // Type 303 clears the running type before the delegate is told, so a delegate that checks it
  // inside the callback already finds nothing running. Other types leave it alone.
  if (msg->type == 303) QVShareData::sharedInstance()->setRunningType(kQVRunningNothing);
  if (const auto delegate = this->delegate()) delegate->onReceiveMultiVoiceMeetingMsg(msg);
}

void QVDevice::onMeeting_ReceiveMultiVideoMessage(const std::shared_ptr<QVMultiVideoMeetingMsg>& msg) {
  // Same order as for voice, with 603 as the type that clears the running state.
  if (msg->type == 603) QVShareData::sharedInstance()->setRunningType(kQVRunningNothing);
  if (const auto delegate = this->delegate()) delegate->onReceiveMultiVideoMeetingMsg(msg);
}

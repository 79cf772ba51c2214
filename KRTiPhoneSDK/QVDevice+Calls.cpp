// Call events: the records of the running-call registry, the tones and the delegate's reports.

#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVCallerData.h"
#include "KRTiPhoneSDK/QVAccessWarnings.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMainThread.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/media/audio_player.h"
#include "platform/media/audio_session.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"

namespace {

constexpr const char* kRingFile = "ring.wav";
constexpr const char* kRingBackFile = "ringback.wav";
constexpr const char* kBusyFile = "busy.wav";
constexpr int kLoopForever = -1;
constexpr int kBusyLoops = 1;  // the busy tone sounds twice
// How long a busy failure waits for the call's own release before it releases the call itself.
constexpr double kBusyReleaseDelaySeconds = 14.0;
// For outgoing calls of this type the ringback tone ends at alerting and not at the answer.
constexpr int64_t kCallTypeVoIPNumber = 2;
// Together with the device and the call id this names the delayed release. Posting and cancelling
// must build the same key, or the timer would outlive the call's own release.
constexpr const char* kDelayedReleaseName = "onVoIP_CallReleasedCallback";

// One registry record, unpacked. An unknown call id leaves block and call null and kind 0. The
// call object is shared with the record, so a status set through an entry is what the next event
// finds.
struct CallEntry {
  std::shared_ptr<QVCallBackBlock> block;
  std::shared_ptr<VoIPCall> call;
  int64_t kind = 0;
};

// The slots are those onVoIP_CallIncomingCallback fills: argv1 the call, argv2 the entry kind. The
// returned pointers keep the call alive even if the record is removed while an event is being
// handled.
CallEntry callEntryOf(const std::string& callId) {
  CallEntry entry;
  entry.block = QVShareData::sharedInstance()->getVoIPCallBackOfCallId(callId);
  if (entry.block) {
    entry.call = qvValueOr<std::shared_ptr<VoIPCall>>(entry.block->argv1);
    entry.kind = qvValueOr<int64_t>(entry.block->argv2);
  }
  return entry;
}

// Also clears the running type, so it is only for a call that still owns the line; a call the app
// released itself goes through forgetReleasedHere.
void endCallEntry(const std::string& callId) {
  const auto registry = QVShareData::sharedInstance();
  registry->removeVoIPCallBackForCallId(callId);
  registry->setRunningType(kQVRunningNothing);
}

// A call the app released itself: its record waits for the core's release report. Events of it
// change nothing the app now holds (tone, call flow, running type: a next call may own them).
bool releasedHere(const CallEntry& entry) { return entry.call && entry.call->callStatus == kVoIPCallReleased; }

// Ends the record of a call released here, quietly: the app knows it ended.
void forgetReleasedHere(const std::string& callId) { QVShareData::sharedInstance()->removeVoIPCallBackForCallId(callId); }

// These failures play the busy tone and keep the record for a while; other reasons end it at once.
bool isBusyReason(int64_t reason) { return reason == kQVReleaseReasonBusy || reason == kQVReleaseReasonDefault; }

std::string text(const QVResultDictionary& event, const char* key) { return qvValueOr<std::string>(event[key]); }

}  // namespace

// No path means the bundled file. An empty path counts as given: the bundled file is not used, and
// playSound turns the empty path away.
std::string QVDevice::soundPathOr(const std::optional<std::string>& path, std::string_view bundleFile) {
  return path ? *path : getResourceBundlePath(bundleFile);
}

// Replaces the current player. The loudspeaker is switched on last, once a player exists, and
// stopSound switches it off again.
void QVDevice::playSound(const std::string& path, int loops) {
  if (path.empty()) return;
  player_ = media::AudioPlayer::withContentsOf(path);
  if (!player_) return;
  player_->prepareToPlay();
  player_->setNumberOfLoops(loops);
  player_->play();
  KRTClient::setLoudSpeakerStatus(true);
}

void QVDevice::stopSound() {
  // Without a tone the speaker setting stays untouched, since someone else may have switched it
  // on.
  if (!player_) return;
  KRTClient::setLoudSpeakerStatus(false);
  player_->stop();
  player_.reset();
}

// Called at the end of a call. In the foreground it does nothing; in the background the core is
// told to go there too, unless a recording is still running.
void QVDevice::checkBackgroundAfterCall() const {
  if (!isAppBackgound()) return;
  const bool recording = KRTClient::getRecordingStatus();
  printDebugLog(foundation::format("getRecordingStatus=%d", recording));
  if (!recording) KRTClient::iphoneFrontToBack();
}

// Confirms the ringing to the core, records the call, then lets the delegate report it and choose
// a ring tone. Without a delegate the record is still made, but nothing rings.
void QVDevice::onVoIP_CallIncomingCallback(const QVResultDictionary& event) {
  const std::string callId = text(event, kQVVoIPCallId);
  KRTClient::alertingCall(callId.c_str());
  const auto registry = QVShareData::sharedInstance();
  // A meeting takes the line: the call only hears that we ring.
  if (registry->runningType() == kQVRunningMeeting) return;
  QVShareData::enterVoipCallFlow(true);

  const int64_t callType = qvValueOr<int32_t>(event[kQVVoIPCallType]);
  const std::string caller = text(event, kQVVoIPCallerId);
  auto call = std::make_shared<VoIPCall>();
  call->callID = callId;
  // 1 marks an incoming call; the ringback code looks for 0, a call placed here.
  call->callDirect = 1;
  call->callType = callType;
  call->callStatus = kVoIPCallIncoming;
  call->caller = caller;
  auto entry = std::make_shared<QVCallBackBlock>();
  entry->argv1 = call;
  entry->argv2 = kQVCallEntryVoIP;
  // Recorded before the delegate hears of the call, so that later events with this id find it.
  registry->setVoIPCallBack(std::move(entry), callId);

  const QVCallerData data = QVCallerData::parse(text(event, kQVVoIPCallerData));
  qvWarnAboutCameraAccess(callType);
  const auto delegate = this->delegate();
  if (!delegate) return;
  std::optional<std::string> ring;
  if (data.isMeetingCall) {
    // An explicit "conftype=" item decides the type. Without one, call type 1 means a video
    // meeting and any other a voice meeting.
    const int64_t meetingType = data.confType ? foundation::intValue(foundation::Value(*data.confType))
                                              : (callType == 1 ? kQVMeetingVideo : kQVMeetingVoice);
    const foundation::Value meetingData = {
        {kQVMeetingCallerAccount, caller},
        {kQVMeetingCallerPhone, data.phone},
        {kQVMeetingCallerName, data.displayName.empty() ? data.name : data.displayName},
        {kQVMeetingCallerConfId, data.confId},
        {kQVMeetingCallerConfType, meetingType},
    };
    ring = delegate->onMeetingCallReceived(callId, callType, meetingData);
  } else {
    ring = delegate->onIncomingCallReceived(callId, caller, data.phone, data.name, callType);
  }
  const std::string path = soundPathOr(ring, kRingFile);
  if (foundation::files::exists(path)) playSound(path, kLoopForever);
}

// Skips unknown ids, meeting entries and calls the app has released. For a call placed here it
// starts the ringback tone, which then loops until a later event stops it.
void QVDevice::onVoIP_CallProceedingCallback(const std::string& callId) {
  const CallEntry entry = callEntryOf(callId);
  if (!entry.call || entry.kind == kQVCallEntryMeeting || releasedHere(entry)) return;
  entry.call->callStatus = kVoIPCallProceeding;
  const auto delegate = this->delegate();
  if (entry.call->callDirect == 0) {
    // Without a delegate, or when it names no file, the bundled ringback is used.
    const std::string path = soundPathOr(delegate ? delegate->onGetRingBackWavPath(*entry.call) : std::nullopt,
                                         kRingBackFile);
    if (foundation::files::exists(path)) {
      media::AudioSession::shared().setCategory(media::AudioSession::Category::PlayAndRecord, true);
      playSound(path, kLoopForever);
    }
  }
  if (delegate) delegate->onCallEvents(*entry.call);
}

void QVDevice::onVoIP_CallAlertingCallback(const std::string& callId) {
  const CallEntry entry = callEntryOf(callId);
  if (!entry.call || entry.kind == kQVCallEntryMeeting || releasedHere(entry)) return;
  entry.call->callStatus = kVoIPCallAlerting;
  // Other outgoing calls keep the ringback looping until they are answered, fail or are released.
  if (entry.call->callDirect == 0 && entry.call->callType == kCallTypeVoIPNumber) stopSound();
  if (const auto delegate = this->delegate()) delegate->onCallEvents(*entry.call);
}

// An id without a record still stops the tone and enters the call flow, but nobody is told. A VoIP
// entry is reported to the delegate, a meeting entry to the completion stored in its record.
void QVDevice::onVoIP_CallAnsweredCallback(const std::string& callId) {
  const CallEntry entry = callEntryOf(callId);
  if (releasedHere(entry)) return;  // answered too late: the release is on its way
  stopSound();
  QVShareData::enterVoipCallFlow(true);
  if (!entry.block) return;
  if (entry.kind == kQVCallEntryVoIP && entry.call) {
    entry.call->callStatus = kVoIPCallAnswered;
    if (const auto delegate = this->delegate()) delegate->onCallEvents(*entry.call);
  } else if (entry.kind == kQVCallEntryMeeting) {
    if (auto completion = entry.block->oneObjectCompletion()) {
      // Must come after stopSound, which switches the loudspeaker off when a tone was playing.
      KRTClient::setLoudSpeakerStatus(true);
      const std::string callee = entry.call ? entry.call->callee : std::string();
      // The task holds its own copies of completion and callee, so it does not depend on the
      // record still being there when it runs.
      performBolockDelayOnCurThread(
          [completion, callee] { completion(QVError::errorWithCode(kAnswerOk), std::any(callee)); });
    }
  }
}

// Sorts a failure by its record: released by the app, unknown, meeting, or VoIP. Only a VoIP call
// that failed as busy, with a delegate set, keeps its record past this method; it is ended later
// by onVoIP_CallReleasedCallback.
void QVDevice::onVoIP_CallFailedCallback(const QVResultDictionary& event) {
  const std::string callId = text(event, kQVVoIPCallId);
  const int64_t reason = qvValueOr<int32_t>(event[kQVResultReason]);
  const CallEntry entry = callEntryOf(callId);
  // Every end of a call asks whether the app still needs its link in the background, also the
  // end of a call the app released itself (the coin cut-off can do that in the background).
  if (releasedHere(entry)) {
    checkBackgroundAfterCall();
    forgetReleasedHere(callId);
    return;
  }
  stopSound();
  QVShareData::enterVoipCallFlow(false);
  checkBackgroundAfterCall();
  if (!entry.block) {
    // No record to remove, but the line must still become free for the next call.
    QVShareData::sharedInstance()->setRunningType(kQVRunningNothing);
    return;
  }
  if (!entry.call || entry.call->callStatus == kVoIPCallReleased) {
    QVShareData::sharedInstance()->removeVoIPCallBackForCallId(callId);
    return;
  }
  if (entry.kind == kQVCallEntryMeeting) {
    if (auto completion = entry.block->oneObjectCompletion()) {
      const std::string callee = entry.call->callee;
      // The record is removed right after this, so the task carries copies of what it reports.
      performBolockDelayOnCurThread(
          [completion, callee, reason] { completion(QVError::errorWithCode(reason), std::any(callee)); });
    }
    endCallEntry(callId);
    return;
  }
  const auto delegate = this->delegate();
  if (!delegate) {
    endCallEntry(callId);
    return;
  }
  // Reason and status are set before the report, because the delegate reads both from the call
  // object.
  entry.call->reason = reason;
  entry.call->callStatus = kVoIPCallFailed;
  delegate->onCallEvents(*entry.call);
  if (!isBusyReason(reason)) {
    endCallEntry(callId);
    return;
  }
  // The delegate may name its own busy tone. The record is kept even if no file is found and
  // nothing plays.
  const std::string path = soundPathOr(delegate->onGetBusyWavPath(*entry.call), kBusyFile);
  if (foundation::files::exists(path)) playSound(path, kBusyLoops);
  // The entry stays until this release, or the call's own, ends it.
  foundation::RunLoop::main().postAfter(
      kBusyReleaseDelaySeconds,
      [weak = weakSelf<QVDevice>(), callId] {
        // The weak pointer makes this a no-op once the device is gone. If the core reports the
        // release 3 seconds after the failure, that report cancels this task; if none comes, this
        // runs at 14 seconds and ends the call the same way.
        if (const auto device = weak.lock()) device->onVoIP_CallReleasedCallback(callId);
      },
      foundation::CancelKey{this, kDelayedReleaseName, callId});
}

// Reached from the core's report and from the delayed release after a busy failure. The cancel
// comes first, before any early return, so the call is not released a second time by the timer.
void QVDevice::onVoIP_CallReleasedCallback(const std::string& callId) {
  foundation::RunLoop::main().cancel(foundation::CancelKey{this, kDelayedReleaseName, callId});
  const CallEntry entry = callEntryOf(callId);
  // The app may already hold another call here, so the tone, call flow and running type are left
  // alone.
  if (releasedHere(entry)) {
    checkBackgroundAfterCall();
    forgetReleasedHere(callId);
    return;
  }
  stopSound();
  QVShareData::enterVoipCallFlow(false);
  checkBackgroundAfterCall();
  // Only VoIP entries are reported; a meeting entry just ends. After a busy failure the delegate
  // thus gets two events for one call, first failed, then released.
  if (entry.call && entry.kind == kQVCallEntryVoIP) {
    entry.call->callStatus = kVoIPCallReleased;
    if (const auto delegate = this->delegate()) delegate->onCallEvents(*entry.call);
  }
  endCallEntry(callId);
}

// This and the handlers below keep no state and do not consult the registry: they unpack the event
// and pass it on, or drop it when no delegate is set. The callback data is text here, but a number
// in the two media type events.
void QVDevice::onVoIP_ReceivedDTMFCallback(const QVResultDictionary& event) {
  if (const auto delegate = this->delegate()) {
    delegate->onReceiveFrom(text(event, kQVVoIPCallId), text(event, kQVResultCallbackData));
  }
}

void QVDevice::onVoIP_SwitchCallMediaTypeRequestCallback(const QVResultDictionary& event) {
  if (const auto delegate = this->delegate()) {
    delegate->onSwitchCallMediaTypeRequest(text(event, kQVVoIPCallId), qvValueOr<int32_t>(event[kQVResultCallbackData]));
  }
}

void QVDevice::onVoIP_SwitchCallMediaTypeResponseCallback(const QVResultDictionary& event) {
  if (const auto delegate = this->delegate()) {
    delegate->onSwitchCallMediaTypeResponse(text(event, kQVVoIPCallId),
                                            qvValueOr<int32_t>(event[kQVResultCallbackData]));
  }
}

// The flag goes along with the id, so the delegate can tell a conference's video from a call's.
void QVDevice::onVoIP_RemoteVideoRatioChange(const QVResultDictionary& event) {
  if (const auto delegate = this->delegate()) {
    delegate->onCallVideoRatioChanged(text(event, kQVVoIPCallId), text(event, kQVVoIPMember),
                                      qvValueOr<bool>(event[kQVVoIPIsConference]),
                                      qvValueOr<int32_t>(event[kQVVoIPWidth]), qvValueOr<int32_t>(event[kQVVoIPHeight]));
  }
}

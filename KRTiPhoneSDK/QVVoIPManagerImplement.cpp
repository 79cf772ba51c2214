// Placing, answering and ending calls.

#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"

#include <cinttypes>
#include <cmath>

#include "KRTiPhoneSDK/QVCallerData.h"
#include "KRTiPhoneSDK/QVAccessWarnings.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/format.h"
#include "platform/foundation/text.h"
#include "servicecore/source/KRTClient.h"

namespace {

// The core's codec number of SILK 16 kHz, which iPod devices do without.
constexpr int32_t kCodecSilk16k = 8;
constexpr int32_t kEchoControl = 1;
constexpr int32_t kEchoControlMode = 4;
constexpr int32_t kInviteUserDataType = 2;
constexpr int32_t kUserAgentDataType = 1;
constexpr int64_t kVideoCall = 1;

// An absent text becomes the literal "(null)", while an empty one stays empty, so the invite data
// built from it can tell the two apart.
std::string textOrNull(const std::optional<std::string>& text) { return text ? *text : std::string("(null)"); }

}  // namespace

// Only the two busy reasons pass through; any other number is sent as the default reason.
int64_t qvReleaseReason(int64_t reason) {
  return reason == kQVReleaseReasonBusy || reason == kQVReleaseReasonPeerBusy ? reason : kQVReleaseReasonDefault;
}

// Sets the core's audio and codec options that calls start from: voice activity detection, NACK
// and echo control.
void QVVoIPManagerImplement::didInit() {
  KRTClient::setAudioVadFlag(true);
  KRTClient::setCodecNack(true, true);
  KRTClient::setAudioConfigEnabled(kEchoControl, true, kEchoControlMode);
  // With position 0, rfind looks at the start only, so this is a prefix test: "iPod7,1" is
  // lowercased and matches, while a name with "ipod" further in does not.
  if (foundation::text::lowercase(QVDevice::getDeviceVersion()).rfind("ipod", 0) == 0) {
    KRTClient::setCodecEnabled(kCodecSilk16k, false);
  }
}

void QVVoIPManagerImplement::setSelfPhoneNumber(const std::optional<std::string>& phoneNumber) {
  userPhoneNumber_ = textOrNull(phoneNumber);
}

void QVVoIPManagerImplement::setSelfName(const std::optional<std::string>& name) { userName_ = textOrNull(name); }

// Both values are replaced together. They go out with the next makeCallWithType(), which builds
// the invite data from them.
void QVVoIPManagerImplement::setVoipCallUserInfo(const VoIPCallUserInfo& info) {
  setSelfPhoneNumber(info.phoneNum);
  setSelfName(info.nickName);
}

void QVVoIPManagerImplement::enterVoipCallFlow(bool inCall) { QVShareData::enterVoipCallFlow(inCall); }

// Reads the core's abilities from its version text, by position between the '#' signs: the fourth
// part must be "voice=true" for any call and the fifth "video=true" for a video call. With
// "a#b#c#voice=true#video=false" a voice call passes and a video call is refused. Returns 0 when
// nothing stands against the call.
int64_t QVVoIPManagerImplement::refusalOfNewCall(std::string_view coreVersion, int64_t callType,
                                                 uint64_t runningType) {
  const std::vector<std::string> parts = foundation::text::split(coreVersion, "#");
  const bool voice = parts.size() > 3 && parts[3] == "voice=true";
  const bool video = parts.size() > 4 && parts[4] == "video=true";
  int64_t refusal = 0;
  if (!voice || (callType == kVideoCall && !video)) refusal = kQVErrorCallNotSupported;
  // Comes last, so a running meeting gives line busy even where the call is not supported either.
  if (runningType == kQVRunningMeeting) refusal = kQVErrorLineBusy;
  return refusal;
}

// Null when the id has no entry, or when the entry does not hold a call. The record returned is
// the registry's own, so a change to it is seen by later lookups.
std::shared_ptr<VoIPCall> QVVoIPManagerImplement::registeredCall(const std::string& callId) {
  const auto entry = QVShareData::sharedInstance()->getVoIPCallBackOfCallId(callId);
  return entry ? qvValueOr<std::shared_ptr<VoIPCall>>(entry->argv1) : nullptr;
}

// Tells the delegate of a call that never started. The event is posted rather than sent at once,
// so makeCallWithType() can first return the id the event carries. With no delegate at this moment
// nothing is posted.
void QVVoIPManagerImplement::reportFailureLater(VoIPCall call, int64_t reason) {
  const auto facade = device();
  if (!facade || !facade->delegate()) return;
  call.reason = reason;
  call.callStatus = kVoIPCallFailed;
  // Holds the device weakly and asks for the delegate again when it runs, so a device gone or a
  // delegate removed meanwhile just drops the event.
  performBolockDelayOnCurThread([weak = std::weak_ptr<QVDevice>(facade), call] {
    const auto current = weak.lock();
    if (const auto delegate = current ? current->delegate() : nullptr) delegate->onCallEvents(call);
  });
}

void QVVoIPManagerImplement::stopRingTone() {
  if (const auto facade = device()) facade->stopSound();
}

// Returns an id in every case: the core's when it took the call, else a provisional one. A failure
// reaches the caller only as a later event under that same id.
std::string QVVoIPManagerImplement::makeCallWithType(int64_t callType, const std::string& called) {
  // Milliseconds of the clock as text: 12.3456 s gives "12345".
  const auto provisionalId =
      foundation::format("%lld", static_cast<long long>(std::floor(foundation::clock().now() * 1000)));
  VoIPCall call;
  call.callDirect = 0;
  call.callType = callType;
  call.callee = called;
  const auto registry = QVShareData::sharedInstance();
  const char* version = KRTClient::getVersion();
  // A null version counts as empty text, which has no voice part, so the call is refused.
  const int64_t refusal = refusalOfNewCall(version ? version : "", callType, registry->runningType());
  qvWarnAboutCameraAccess(callType);
  if (refusal != 0) {
    call.callID = provisionalId;
    reportFailureLater(std::move(call), refusal);
    return provisionalId;
  }

  // Set before makeCall(), since it is the data the invite takes along.
  KRTClient::setUserData(kInviteUserDataType, qvInviteUserData(userPhoneNumber_, userName_).c_str());
  const char* callIdOut = nullptr;
  const int result = KRTClient::makeCall(&callIdOut, static_cast<int32_t>(callType), called.c_str());
  // The core sets the id only when it takes the call.
  call.callID = result == 0 && callIdOut ? std::string(callIdOut) : provisionalId;
  if (result != 0) {
    // Copied first, because the call is moved away on the next line.
    std::string callId = call.callID;
    reportFailureLater(std::move(call), result);
    return callId;
  }
  // Only a call the core took is registered. acceptCall(), rejectCall() and sendDTMF() find calls
  // through this registry and answer kQVCallNotRegistered for others.
  auto entry = std::make_shared<QVCallBackBlock>();
  entry->argv1 = std::make_shared<VoIPCall>(call);
  entry->argv2 = kQVCallEntryVoIP;
  registry->setVoIPCallBack(std::move(entry), call.callID);
  return call.callID;
}

// Accepts with call type 0 and leaves the ring tone alone; acceptCallWithType() stops it and
// passes the type on.
int64_t QVVoIPManagerImplement::acceptCall(const std::string& callId) {
  const auto registry = QVShareData::sharedInstance();
  if (registry->runningType() == kQVRunningMeeting) return kQVErrorLineBusy;
  if (!registeredCall(callId)) return kQVCallNotRegistered;
  const int result = KRTClient::acceptCall(callId.c_str(), 0);
  // Only on success, so a failed accept leaves the running type as it was.
  if (result == 0) registry->setRunningType(kQVRunningCall);
  return result;
}

int64_t QVVoIPManagerImplement::acceptCallWithType(const std::string& callId, int64_t callType) {
  stopRingTone();
  const auto registry = QVShareData::sharedInstance();
  if (registry->runningType() == kQVRunningMeeting) return kQVErrorLineBusy;
  if (!registeredCall(callId)) return kQVCallNotRegistered;
  // The core is told the call is alerting before it is told to accept.
  KRTClient::alertingCall(callId.c_str());
  const int result = KRTClient::acceptCall(callId.c_str(), static_cast<int32_t>(callType));
  if (result == 0) registry->setRunningType(kQVRunningCall);
  return result;
}

// The ring tone stops and the call flow is left even for an id that is not registered; the core
// and the running type are touched only for a registered one.
int64_t QVVoIPManagerImplement::rejectCall(const std::string& callId, int64_t reason) {
  const int64_t sentReason = qvReleaseReason(reason);
  stopRingTone();
  QVShareData::enterVoipCallFlow(false);
  if (!registeredCall(callId)) return kQVCallNotRegistered;
  const int result = KRTClient::releaseCall(callId.c_str(), static_cast<int32_t>(sentReason));
  // The entry stays until the call's released or failed event.
  QVShareData::sharedInstance()->setRunningType(kQVRunningNothing);
  return result;
}

// Unlike rejectCall(), asks the core to release the id whether or not it is registered, and
// returns the core's result.
int64_t QVVoIPManagerImplement::releaseCallAndReason(const std::string& callId, int64_t reason) {
  const int64_t sentReason = qvReleaseReason(reason);
  stopRingTone();
  QVShareData::enterVoipCallFlow(false);
  QVShareData::sharedInstance()->setRunningType(kQVRunningNothing);
  // Before the core is told, so an event it raises during the release already finds the record
  // marked released.
  keepReleasedCall(callId);
  return KRTClient::releaseCall(callId.c_str(), static_cast<int32_t>(sentReason));
}

void QVVoIPManagerImplement::keepReleasedCall(const std::string& callId) {
  const auto entry = QVShareData::sharedInstance()->getVoIPCallBackOfCallId(callId);
  const auto call = entry ? qvValueOr<std::shared_ptr<VoIPCall>>(entry->argv1) : nullptr;
  // An entry without a call in it has nothing to mark, so it is removed at once.
  if (!call) {
    QVShareData::sharedInstance()->removeVoIPCallBackForCallId(callId);
    return;
  }
  // The record stays, marked released, so the core's release report and any event of the call
  // still on its way find their call instead of being taken for the next one. Should the core
  // never report, the record goes after a while.
  call->callStatus = kVoIPCallReleased;
  // The key joins this object, a name and the call id, so the wait for one call can be cancelled
  // without touching that of another.
  foundation::RunLoop::main().postAfter(
      kReleaseReportWaitSeconds,
      [callId, kept = std::weak_ptr<QVCallBackBlock>(entry)] {
        const auto registry = QVShareData::sharedInstance();
        const auto current = registry->getVoIPCallBackOfCallId(callId);
        // Acts only if the id still leads to the very entry kept here. One removed meanwhile, or
        // replaced by a new entry under the same id, is left alone.
        if (!current || current != kept.lock()) return;
        registry->removeVoIPCallBackForCallId(callId);
        // No report came to end the call: its end is checked here.
        if (const auto device = QVDevice::current()) device->checkBackgroundAfterCall();
      },
      foundation::CancelKey{this, "releaseReportOverdue", callId});
}

int64_t QVVoIPManagerImplement::releaseCall(const std::string& callId) {
  stopRingTone();
  return releaseCallAndReason(callId, kQVReleaseReasonDefault);
}

// Copies the core's text, so the result does not depend on how long the core keeps its own.
std::optional<std::string> QVVoIPManagerImplement::getCurrentCall() {
  const char* current = KRTClient::getCurrentCall();
  if (!current) return std::nullopt;
  return std::string(current);
}

int64_t QVVoIPManagerImplement::requestSwitchCallMediaType(const std::string& callId, int64_t mediaType) {
  return KRTClient::requestSwitchCallMediaType(callId.c_str(), static_cast<int32_t>(mediaType));
}

int64_t QVVoIPManagerImplement::responseSwitchCallMediaType(const std::string& callId, int64_t mediaType) {
  return KRTClient::responseSwitchCallMediaType(callId.c_str(), static_cast<int32_t>(mediaType));
}

// Sends one digit a call, the first character of the text: "12" sends '1'.
int64_t QVVoIPManagerImplement::sendDTMF(const std::string& callId, const std::string& dtmf) {
  if (QVShareData::sharedInstance()->runningType() == kQVRunningMeeting) return kQVCallNotRegistered;
  if (!registeredCall(callId)) return kQVCallNotRegistered;
  const char digit = dtmf.empty() ? '\0' : dtmf.front();
  return KRTClient::sendDTMF(callId.c_str(), digit);
}

// Asks the core for a callback between two numbers. A completion is either posted with an error or
// stored until the answer to the request arrives.
void QVVoIPManagerImplement::makeCallback(const QVCallBackEntity& entity, CallbackCompletion completion) {
  if (entity.src.empty() || entity.dest.empty()) {
    if (completion) {
      // Posted, so the completion does not run inside this call.
      performBolockDelayOnCurThread([completion, entity] {
        completion(QVError(kQVErrorEmptyValue, "主叫或被叫为空"), entity);
      });
    }
    return;
  }
  uint32_t clientNo = 0;
  const int result = KRTClient::makeCallback(&clientNo, entity.src.c_str(), entity.dest.c_str(),
                                             entity.srcSerNum.c_str(), entity.destSerNum.c_str(), 0, 0);
  // Without a completion the request has still gone out, but nothing is stored for its answer.
  if (!completion) return;
  if (result == 0 && clientNo > 0) {
    auto record = std::make_shared<QVCallBackBlock>();
    record->argv1 = entity;
    // Adapts the registry's untyped argument to the typed completion.
    record->setOneObjectCompletion([completion](const QVError& error, const std::any& argv1) {
      completion(error, qvValueOr<QVCallBackEntity>(argv1));
    });
    // Stored under the request number the core gave, which is what ties the later answer to this
    // completion.
    QVShareData::sharedInstance()->setCallback(std::move(record), clientNo);
    return;
  }
  performBolockDelayOnCurThread(
      [completion, entity, result] { completion(QVError::errorWithCode(result), entity); });
}

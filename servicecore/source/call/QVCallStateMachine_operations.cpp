// The call-control operations: the ones that change a call post one message; settings are kept.
// Media, per-call settings and conferences are not built yet and answer kCallOperationNotBuilt
// (or a neutral value where the operation has no result code).

#include <cstdint>
#include <string>

#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

CallMsg CallOperationMessage(uint32_f msgId, const char* callId, uint32_f status = 0) {
  CallMsg message(msgId, status);
  message.m_CallID = callId ? callId : "";
  return message;
}

// A release reason as the call session sends it: 0 to 999 (175486 -> 486, negative -> 0).
uint32_f CallReleaseReason(int32_t reason) {
  if (reason < 0) return 0;
  return static_cast<uint32_f>(reason % 1000);
}

}  // namespace

int QVCallStateMachine::setMediaTrace(bool, const char*, QVTraceLineCallback) {
  return kCallOperationNotBuilt;
}

void QVCallStateMachine::setNetworkType(int32_t type) {
  QV_TRACE("setNetworkType,type=%d (no media to switch yet)\n", type);
}

void QVCallStateMachine::setLocalIP(const char* ip) { m_LocalIP = ip ? ip : ""; }
void QVCallStateMachine::setSelfSipNo(const char* sipNo) { m_SelfSipNo = sipNo ? sipNo : ""; }
void QVCallStateMachine::setSelfAccount(const char* account) {
  m_SelfAccount = account ? account : "";
}

std::string QVCallStateMachine::GenerateCallID() { return std::string(); }

int QVCallStateMachine::makeCall(const char* callId, int32_t callType, const char* called) {
  CallMsg message = CallOperationMessage(CallMsg_User_Invite, callId);
  message.m_CallType = callType;
  message.m_Called = called ? called : "";
  PostCallMsg(message);
  return 0;
}

int QVCallStateMachine::acceptCall(const char* callId, int32_t) {
  PostCallMsg(CallOperationMessage(CallMsg_User_200OK, callId));
  return 0;
}

int QVCallStateMachine::alertingCall(const char* callId) {
  PostCallMsg(CallOperationMessage(CallMsg_User_180Ring, callId));
  return 0;
}

int QVCallStateMachine::releaseCall(const char* callId, int32_t reason) {
  PostCallMsg(CallOperationMessage(CallMsg_User_BYE, callId, CallReleaseReason(reason)));
  return 0;
}

int QVCallStateMachine::TcpProtolBufEventReport(const uint8_t*, int32_t) {
  return kCallOperationNotBuilt;
}

int QVCallStateMachine::setVideoView(void*, void*) { return kCallOperationNotBuilt; }
int QVCallStateMachine::getCameraInfo(CameraInfo** cameras) {
  if (cameras) *cameras = nullptr;
  return 0;
}
int QVCallStateMachine::selectCamera(int32_t, int32_t, int32_t, int32_t, bool) {
  return kCallOperationNotBuilt;
}
const char* QVCallStateMachine::getCurrentCall() { return nullptr; }
bool QVCallStateMachine::getRecordingStatus() { return false; }
int QVCallStateMachine::setLoudSpeakerStatus(bool) { return kCallOperationNotBuilt; }
bool QVCallStateMachine::getLoudSpeakerStatus() { return false; }
int QVCallStateMachine::setMute(bool) { return kCallOperationNotBuilt; }
bool QVCallStateMachine::getMuteStatus() { return false; }
int QVCallStateMachine::setLocalCamera(const char*, bool) { return kCallOperationNotBuilt; }
int QVCallStateMachine::setAudioConfigEnabled(int32_t, bool, int32_t) {
  return kCallOperationNotBuilt;
}
int QVCallStateMachine::getAudioConfigEnabled(int32_t, bool*, int32_t*) {
  return kCallOperationNotBuilt;
}
int QVCallStateMachine::setCodecEnabled(int32_t, bool) { return kCallOperationNotBuilt; }
bool QVCallStateMachine::getCodecEnabled(int32_t) { return false; }
int QVCallStateMachine::setCodecNack(bool, bool) { return kCallOperationNotBuilt; }
int QVCallStateMachine::getCallStatistics(const char*, bool, MediaStatisticsInfo*) {
  return kCallOperationNotBuilt;
}
void QVCallStateMachine::setVideoBitRates(int32_t) {}
int QVCallStateMachine::getNetworkStatistic(const char*, int64_t*, int64_t*, int64_t*, int64_t*,
                                            int64_t*) {
  return kCallOperationNotBuilt;
}
void QVCallStateMachine::setAudioVadFlag(bool) {}
int QVCallStateMachine::setUserData(int32_t, const char*) { return kCallOperationNotBuilt; }
int QVCallStateMachine::getUserData(int32_t, char*, int32_t) { return kCallOperationNotBuilt; }
int QVCallStateMachine::sendDTMF(const char*, char) { return kCallOperationNotBuilt; }
int QVCallStateMachine::requestSwitchCallMediaType(const char*, int32_t) {
  return kCallOperationNotBuilt;
}
int QVCallStateMachine::responseSwitchCallMediaType(const char*, int32_t) {
  return kCallOperationNotBuilt;
}
int QVCallStateMachine::setVideoConferenceAddr(const char*) { return kCallOperationNotBuilt; }
int QVCallStateMachine::setVideoConferenceLocalNamePrefix(const char*) {
  return kCallOperationNotBuilt;
}
int QVCallStateMachine::requestMemberVideo(const char*, const char*, const char*, void*, int32_t) {
  return kCallOperationNotBuilt;
}
int QVCallStateMachine::stopMemberVideo(const char*, const char*, const char*) {
  return kCallOperationNotBuilt;
}
int QVCallStateMachine::releaseVideoConference() { return kCallOperationNotBuilt; }

// The client API's call and media operations: each goes to the call state machine while a core
// exists and answers a neutral value otherwise.

#include <cstdint>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/qvinterface.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_trace.h"

namespace KRTClient {
namespace {


QVCallControl* calls() {
  QVCore* current = core();
  return current ? current->m_callStateMachine.get() : nullptr;
}

// The call state machine's operation, or noCore while no core exists.
template <typename Result, typename Operation>
Result withCalls(Result noCore, Operation operation) {
  QVCallControl* machine = calls();
  return machine ? operation(*machine) : noCore;
}

// Handles are traced as the numbers the trace has always shown for them.
int traced(const void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

}  // namespace

int makeCall(const char** callIdOut, int32_t callType, const char* called) {
  QVCore* current = core();
  if (!current) return kErrNoCore;
  if (called) QV_TRACE("makeCall,callType=%d,called=%s \n", callType, called);
  return qvcore_makeCall(current, callIdOut, callType, called);
}

int acceptCall(const char* callId, int32_t type) {
  QVCore* current = core();
  if (!current) return kErrNoCore;
  if (callId) QV_TRACE("acceptCall,Type=%d,callid=%s \n", type, callId);
  return qvcore_acceptCall(current, callId, type);
}

int alertingCall(const char* callId) {
  QVCore* current = core();
  if (!current) return kErrNoCore;
  if (callId) QV_TRACE("alertingCall,callid=%s \n", callId);
  return qvcore_alertingCall(current, callId);
}

int releaseCall(const char* callId, int32_t reason) {
  QVCore* current = core();
  if (!current) return kErrNoCore;
  if (callId) QV_TRACE("releaseCall,callid=%s,reason=%d \n", callId, reason);
  return qvcore_releaseCall(current, callId, reason);
}

int setVideoView(void* view, void* localView) {
  return withCalls(kErrNoCore, [&](QVCallControl& machine) {
    QV_TRACE("setVideoView,view=%d,localView=%d \n", traced(view), traced(localView));
    return machine.setVideoView(view, localView);
  });
}

int getCameraInfo(CameraInfo** cameras) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) { return m.getCameraInfo(cameras); });
}

int selectCamera(int32_t cameraIndex, int32_t capabilityIndex, int32_t fps, int32_t rotate,
                 bool force) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) {
    return m.selectCamera(cameraIndex, capabilityIndex, fps, rotate, force);
  });
}

const char* getCurrentCall() {
  return withCalls<const char*>(nullptr, [](QVCallControl& m) { return m.getCurrentCall(); });
}

bool getRecordingStatus() {
  return withCalls(true, [](QVCallControl& m) { return m.getRecordingStatus(); });
}

int setLoudSpeakerStatus(bool on) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) { return m.setLoudSpeakerStatus(on); });
}

bool getLoudSpeakerStatus() {
  return withCalls(false, [](QVCallControl& m) { return m.getLoudSpeakerStatus(); });
}

int setMute(bool on) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) { return m.setMute(on); });
}

bool getMuteStatus() {
  return withCalls(false, [](QVCallControl& m) { return m.getMuteStatus(); });
}

int setLocalCamera(const char* callId, bool on) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) { return m.setLocalCamera(callId, on); });
}

int setAudioConfigEnabled(int32_t type, bool enabled, int32_t mode) {
  return withCalls(kErrNoCore,
                   [&](QVCallControl& m) { return m.setAudioConfigEnabled(type, enabled, mode); });
}

int getAudioConfigEnabled(int32_t type, bool* enabled, int32_t* mode) {
  return withCalls(kErrNoCore,
                   [&](QVCallControl& m) { return m.getAudioConfigEnabled(type, enabled, mode); });
}

int setCodecEnabled(int32_t codec, bool enabled) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) { return m.setCodecEnabled(codec, enabled); });
}

bool getCodecEnabled(int32_t codec) {
  return withCalls(false, [&](QVCallControl& m) { return m.getCodecEnabled(codec); });
}

int setCodecNack(bool audio, bool video) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) { return m.setCodecNack(audio, video); });
}

int getCallStatistics(const char* callId, bool isVideo, MediaStatisticsInfo* statistics) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) {
    return m.getCallStatistics(callId, isVideo, statistics);
  });
}

void setVideoBitRates(int32_t bitrate) {
  if (QVCallControl* machine = calls()) machine->setVideoBitRates(bitrate);
}

int requestSwitchCallMediaType(const char* callId, int32_t video) {
  return withCalls(0, [&](QVCallControl& m) { return m.requestSwitchCallMediaType(callId, video); });
}

int responseSwitchCallMediaType(const char* callId, int32_t video) {
  return withCalls(0,
                   [&](QVCallControl& m) { return m.responseSwitchCallMediaType(callId, video); });
}

int getNetworkStatistic(const char* callId, int64_t* duration, int64_t* sendTotalSim,
                        int64_t* recvTotalSim, int64_t* sendTotalWifi, int64_t* recvTotalWifi) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) {
    return m.getNetworkStatistic(callId, duration, sendTotalSim, recvTotalSim, sendTotalWifi,
                                 recvTotalWifi);
  });
}

void setAudioVadFlag(bool flag) {
  if (QVCallControl* machine = calls()) machine->setAudioVadFlag(flag);
}

int setUserData(int32_t type, const char* data) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) { return m.setUserData(type, data); });
}

int getUserData(int32_t type, char* buffer, int32_t size) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) { return m.getUserData(type, buffer, size); });
}

int sendDTMF(const char* callId, char digit) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) { return m.sendDTMF(callId, digit); });
}

int setVideoConferenceAddr(const char* ip) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) { return m.setVideoConferenceAddr(ip); });
}

int setVideoConferenceLocalNamePrefix(const char* prefix) {
  return withCalls(kErrNoCore,
                   [&](QVCallControl& m) { return m.setVideoConferenceLocalNamePrefix(prefix); });
}

int requestMemberVideo(const char* conferenceNo, const char* confPasswd, const char* sipNo,
                       void* videoWindow, int32_t port) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) {
    return m.requestMemberVideo(conferenceNo, confPasswd, sipNo, videoWindow, port);
  });
}

int stopMemberVideo(const char* conferenceNo, const char* confPasswd, const char* sipNo) {
  return withCalls(kErrNoCore, [&](QVCallControl& m) {
    return m.stopMemberVideo(conferenceNo, confPasswd, sipNo);
  });
}

int releaseVideoConference() {
  return withCalls(kErrNoCore, [](QVCallControl& m) { return m.releaseVideoConference(); });
}

}  // namespace KRTClient

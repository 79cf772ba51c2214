#pragma once

#include <cstdint>
#include <string>

#include "servicecore/source/servicecore_trace.h"

class QVCore;

// Camera record of the call layer: what the media engine found at start.
struct CameraCapability {
  int32_t width = 0;
  int32_t height = 0;
  int32_t maxfps = 0;
};
struct CameraInfo {
  int32_t index = 0;
  char name[256] = {};
  char uniqueId[256] = {};
  int32_t capabilityCount = 0;
  CameraCapability* capabilities = nullptr;  // Not owned: the call layer keeps the array.
};

// Media statistics of one channel of a call.
struct MediaStatisticsInfo {
  uint32_t fractionLost = 0;
  uint32_t cumulativeLost = 0;
  uint32_t extendedMax = 0;
  uint32_t jitterSamples = 0;
  int32_t rttMs = 0;
  uint32_t bytesSent = 0;
  uint32_t packetsSent = 0;
  uint32_t bytesReceived = 0;
  uint32_t packetsReceived = 0;
};

// Call messages the service manager posts about a call-signalling request (envelope type 127):
// it could not be sent or a login cancelled it; it got no answer in time or the rate guard
// refused it.
constexpr int32_t CallMsg_Connector_Err = 32;
constexpr int32_t CallMsg_Connector_Expired = 33;

// What the core needs of the call state machine. The core creates one per context through the
// factory registered with qvcore_set_services (the call layer registers QVCallStateMachine; tests
// register fakes), deletes it when the context is destroyed, and reaches it only while a core
// exists. Call events come back through slots 64-74 of the core's callback table.
//
// Contract: the destructor stops the machine's event thread and joins it, so that no call-layer
// thread outlives the core.
class QVCallControl {
 public:
  QVCallControl() = default;
  QVCallControl(const QVCallControl&) = delete;
  QVCallControl& operator=(const QVCallControl&) = delete;
  virtual ~QVCallControl() = default;

  // Start and settings the core hands down.
  virtual int RunCallStateMachine() = 0;
  virtual int setMediaTrace(bool on, const char* file, QVTraceLineCallback callback) = 0;
  virtual void setNetworkType(int32_t type) = 0;
  virtual void setLocalIP(const char* ip) = 0;
  virtual void setSelfSipNo(const char* sipNo) = 0;
  virtual void setSelfAccount(const char* account) = 0;

  // Calls.
  virtual std::string GenerateCallID() = 0;
  virtual int makeCall(const char* callId, int32_t callType, const char* called) = 0;
  virtual int acceptCall(const char* callId, int32_t type) = 0;
  virtual int alertingCall(const char* callId) = 0;
  virtual int releaseCall(const char* callId, int32_t reason) = 0;
  virtual void ReleaseAllCalls() = 0;
  // Failures of a call-signalling request (message 32 or 33) and received call signalling.
  virtual void PostCallEvent(const char* callId, int32_t messageId) = 0;
  virtual int TcpProtolBufEventReport(const uint8_t* frame, int32_t length) = 0;

  // Media and per-call settings, forwarded one to one by the client API.
  virtual int setVideoView(void* view, void* localView) = 0;
  virtual int getCameraInfo(CameraInfo** cameras) = 0;
  virtual int selectCamera(int32_t cameraIndex, int32_t capabilityIndex, int32_t fps,
                           int32_t rotate, bool force) = 0;
  virtual const char* getCurrentCall() = 0;
  virtual bool getRecordingStatus() = 0;
  virtual int setLoudSpeakerStatus(bool on) = 0;
  virtual bool getLoudSpeakerStatus() = 0;
  virtual int setMute(bool on) = 0;
  virtual bool getMuteStatus() = 0;
  virtual int setLocalCamera(const char* callId, bool on) = 0;
  virtual int setAudioConfigEnabled(int32_t type, bool enabled, int32_t mode) = 0;
  virtual int getAudioConfigEnabled(int32_t type, bool* enabled, int32_t* mode) = 0;
  virtual int setCodecEnabled(int32_t codec, bool enabled) = 0;
  virtual bool getCodecEnabled(int32_t codec) = 0;
  virtual int setCodecNack(bool audio, bool video) = 0;
  virtual int getCallStatistics(const char* callId, bool isVideo, MediaStatisticsInfo* statistics) = 0;
  virtual void setVideoBitRates(int32_t bitrate) = 0;
  virtual int getNetworkStatistic(const char* callId, int64_t* duration, int64_t* sendTotalSim,
                                  int64_t* recvTotalSim, int64_t* sendTotalWifi,
                                  int64_t* recvTotalWifi) = 0;
  virtual void setAudioVadFlag(bool flag) = 0;
  virtual int setUserData(int32_t type, const char* data) = 0;
  virtual int getUserData(int32_t type, char* buffer, int32_t size) = 0;
  virtual int sendDTMF(const char* callId, char digit) = 0;
  virtual int requestSwitchCallMediaType(const char* callId, int32_t video) = 0;
  virtual int responseSwitchCallMediaType(const char* callId, int32_t video) = 0;

  // Video conference.
  virtual int setVideoConferenceAddr(const char* ip) = 0;
  virtual int setVideoConferenceLocalNamePrefix(const char* prefix) = 0;
  virtual int requestMemberVideo(const char* conferenceNo, const char* confPasswd,
                                 const char* sipNo, void* videoWindow, int32_t port) = 0;
  virtual int stopMemberVideo(const char* conferenceNo, const char* confPasswd,
                              const char* sipNo) = 0;
  virtual int releaseVideoConference() = 0;
};

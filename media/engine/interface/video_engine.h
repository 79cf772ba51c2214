/*
 * Defines the contract between callers and a video engine: one engine object hands out six
 * narrower interfaces, each fetched with that interface's static GetInterface and given back with
 * Release. Calls go by two kinds of number: a channel from ViEBase::CreateChannel for the streams,
 * and a capture id from ViECapture::AllocateCaptureDevice for a camera. ConnectCaptureDevice joins
 * the two, so both must exist before it is called.
 */
#pragma once

#include <cstdint>

#include "media/engine/interface/engine_types.h"

// The video engine as the media C API drives it; abstract like the voice engine (voice_engine.h).
namespace mediaengine {

class VoiceEngine;
class ViEBase;
class ViECapture;
class ViECodec;
class ViENetwork;
class ViERender;
class ViERTP_RTCP;

class VideoEngine {
 public:
  // Runs the maker registered with setEngineFactory and hands on its result as it is, so the
  // answer is null when no video maker is registered, even if a voice maker is. The caller owns
  // the engine and ends it with Delete.
  static VideoEngine* Create();
  // Takes the caller's pointer by reference to null it after deleting, so a second call with the
  // same variable answers false instead of deleting twice. Other copies of the pointer are left
  // dangling.
  static bool Delete(VideoEngine*& engine);

  VideoEngine() = default;
  VideoEngine(const VideoEngine&) = delete;
  VideoEngine& operator=(const VideoEngine&) = delete;
  // Virtual because Delete destroys the concrete engine through this base type.
  virtual ~VideoEngine() = default;

  virtual ViEBase* QueryBase() = 0;
  virtual ViECapture* QueryCapture() = 0;
  virtual ViECodec* QueryCodec() = 0;
  virtual ViENetwork* QueryNetwork() = 0;
  virtual ViERender* QueryRender() = 0;
  virtual ViERTP_RTCP* QueryRtpRtcp() = 0;
};

class ViEBase {
 public:
  static ViEBase* GetInterface(VideoEngine* engine) {
    return engine ? engine->QueryBase() : nullptr;
  }
  virtual int Release() = 0;

  virtual int Init() = 0;
  virtual int LastError() = 0;
  virtual int SetVoiceEngine(VoiceEngine* voiceEngine) = 0;  // null accepted
  // The new id comes back through the reference and the return value is left for the status,
  // unlike VoEBase::CreateChannel, which returns the id itself.
  virtual int CreateChannel(int& channel) = 0;
  virtual int DeleteChannel(int channel) = 0;
  virtual int StartReceive(int channel) = 0;
  virtual int StopReceive(int channel) = 0;
  virtual int StartSend(int channel) = 0;
  virtual int StopSend(int channel) = 0;

 protected:
  // Protected, so code holding a ViEBase pointer cannot delete it and has to give it back with
  // Release; the other interfaces below do the same.
  virtual ~ViEBase() = default;
};

class ViECapture {
 public:
  static ViECapture* GetInterface(VideoEngine* engine) {
    return engine ? engine->QueryCapture() : nullptr;
  }
  virtual int Release() = 0;

  virtual int NumberOfCaptureDevices() = 0;
  virtual int GetCaptureDevice(unsigned int index, char* name, unsigned int nameLength,
                               char* uniqueId, unsigned int uniqueIdLength) = 0;
  virtual int NumberOfCapabilities(const char* uniqueId, unsigned int uniqueIdLength) = 0;
  virtual int GetCaptureCapability(const char* uniqueId, unsigned int uniqueIdLength,
                                   unsigned int index, CaptureCapability& capability) = 0;
  // Turns a camera's unique id into the captureId that connecting, starting, stopping, rotating
  // and releasing take; GetOrientation still goes by the unique id.
  virtual int AllocateCaptureDevice(const char* uniqueId, unsigned int uniqueIdLength,
                                    int& captureId) = 0;
  virtual int ConnectCaptureDevice(int captureId, int channel) = 0;
  virtual int StartCapture(int captureId, const CaptureCapability& capability) = 0;
  virtual int StopCapture(int captureId) = 0;
  virtual int ReleaseCaptureDevice(int captureId) = 0;
  // The device's camera preview in the given view; -1 when no device has that id.
  virtual int SetLocalVideoWindow(int captureId, void* window) = 0;
  virtual int GetOrientation(const char* uniqueId, int& orientation) = 0;
  virtual int SetRotateCapturedFrames(int captureId, int rotation) = 0;

 protected:
  virtual ~ViECapture() = default;
};

class ViECodec {
 public:
  static ViECodec* GetInterface(VideoEngine* engine) {
    return engine ? engine->QueryCodec() : nullptr;
  }
  virtual int Release() = 0;

  virtual int NumberOfCodecs() = 0;
  // listNumber is eight bits wide, so a loop up to NumberOfCodecs() narrows its int and can reach
  // entries 0 to 255.
  virtual int GetCodec(uint8_t listNumber, VideoCodec& codec) = 0;
  virtual int SetSendCodec(int channel, const VideoCodec& codec) = 0;
  virtual int GetSendCodec(int channel, VideoCodec& codec) = 0;
  virtual int SetReceiveCodec(int channel, const VideoCodec& codec) = 0;

 protected:
  virtual ~ViECodec() = default;
};

class ViENetwork {
 public:
  static ViENetwork* GetInterface(VideoEngine* engine) {
    return engine ? engine->QueryNetwork() : nullptr;
  }
  virtual int Release() = 0;

  virtual int SetLocalReceiver(int channel, uint16_t rtpPort, uint16_t rtcpPort,
                               const char* ip = nullptr) = 0;
  // The address comes before the ports, and the remote pair before the source pair.
  // VoEBase::SetSendDestination orders its arguments differently, so a call cannot be carried over
  // by position.
  virtual int SetSendDestination(int channel, const char* ip, uint16_t rtpPort, uint16_t rtcpPort,
                                 uint16_t sourceRtpPort, uint16_t sourceRtcpPort) = 0;
  virtual int SendUDPPacket(int channel, const void* data, unsigned int length,
                            int& transmittedBytes, bool useRtcpSocket, uint16_t port,
                            const char* ip) = 0;
  virtual int setNetworkType(int channel, bool wifi) = 0;
  virtual int getNetworkStatistic(int channel, int64_t& start, int64_t& sendMobile,
                                  int64_t& receiveMobile, int64_t& sendWifi,
                                  int64_t& receiveWifi) = 0;
  virtual int setVideoConfCb(int channel, VideoConferenceCallback callback) = 0;
  virtual int setVideoConferenceFlag(int channel, const char* clientId, const char* memberId,
                                     const char* conferenceId, const char* conferencePassword,
                                     int port, const char* serverAddress) = 0;

 protected:
  virtual ~ViENetwork() = default;
};

class ViERender {
 public:
  static ViERender* GetInterface(VideoEngine* engine) {
    return engine ? engine->QueryRender() : nullptr;
  }
  virtual int Release() = 0;

  // renderId: a video channel (incoming video) or a capture device id (local preview).
  virtual int AddRenderer(int renderId, void* window, unsigned int zOrder,
                          VideoSizeCallback sizeCallback, float left, float top, float right,
                          float bottom) = 0;
  virtual int StartRender(int renderId) = 0;
  virtual int StopRender(int renderId) = 0;
  virtual int RemoveRenderer(int renderId) = 0;

 protected:
  virtual ~ViERender() = default;
};

class ViERTP_RTCP {
 public:
  static ViERTP_RTCP* GetInterface(VideoEngine* engine) {
    return engine ? engine->QueryRtpRtcp() : nullptr;
  }
  virtual int Release() = 0;

  virtual int SetNACKStatus(int channel, bool enable) = 0;
  virtual int SetRTCPStatus(int channel, RTCPMethod mode) = 0;
  // What the remote side last reported about our stream.
  virtual int GetSentRTCPStatistics(int channel, unsigned short& fractionLost,
                                    unsigned int& cumulativeLost, unsigned int& extendedMax,
                                    unsigned int& jitter, int& rttMs) = 0;
  // These four counts match the last four fields of CallStatistics; the loss, jitter and
  // round-trip figures come from GetSentRTCPStatistics instead.
  virtual int GetRTPStatistics(int channel, unsigned int& bytesSent, unsigned int& packetsSent,
                               unsigned int& bytesReceived, unsigned int& packetsReceived) = 0;

 protected:
  virtual ~ViERTP_RTCP() = default;
};

}  // namespace mediaengine

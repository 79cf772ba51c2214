#pragma once

#include "media/engine/interface/engine_types.h"

// The voice engine as the media C API drives it. The engine and each of its sub-interfaces are
// abstract: the engine that runs (the real one or a test engine) comes from the factory of
// engine_factory.h, and nothing above this interface knows which one it is.
namespace mediaengine {

class VoEBase;
class VoECodec;
class VoEDtmf;
class VoEHardware;
class VoENetwork;
class VoERTP_RTCP;
class VoEVolumeControl;
class VoEAudioProcessing;

class VoiceEngine {
 public:
  // The registered factory's engine, or null (none registered, or it failed).
  static VoiceEngine* Create();
  // Deletes the engine and clears the pointer; false for a null engine.
  static bool Delete(VoiceEngine*& engine);

  VoiceEngine() = default;
  VoiceEngine(const VoiceEngine&) = delete;
  VoiceEngine& operator=(const VoiceEngine&) = delete;
  virtual ~VoiceEngine() = default;

  // The hooks behind the sub-interfaces' GetInterface: each takes a reference on the interface
  // it returns, or returns null when the engine does not offer it.
  virtual VoEBase* QueryBase() = 0;
  virtual VoECodec* QueryCodec() = 0;
  virtual VoEDtmf* QueryDtmf() = 0;
  virtual VoEHardware* QueryHardware() = 0;
  virtual VoENetwork* QueryNetwork() = 0;
  virtual VoERTP_RTCP* QueryRtpRtcp() = 0;
  virtual VoEVolumeControl* QueryVolumeControl() = 0;
  virtual VoEAudioProcessing* QueryAudioProcessing() = 0;
};

// Every sub-interface: GetInterface takes a reference (null engine or interface: null), Release
// drops it and answers the references left.
class VoEBase {
 public:
  static VoEBase* GetInterface(VoiceEngine* engine) {
    return engine ? engine->QueryBase() : nullptr;
  }
  virtual int Release() = 0;

  virtual int Init() = 0;
  virtual int Terminate() = 0;
  virtual int LastError() = 0;
  virtual int CreateChannel() = 0;  // the channel id, or -1
  virtual int DeleteChannel(int channel) = 0;
  virtual int SetLocalReceiver(int channel, int rtpPort, int rtcpPort, const char* ip = nullptr,
                               const char* multicastIp = nullptr) = 0;
  virtual int SetSendDestination(int channel, int rtpPort, const char* ip, int sourcePort,
                                 int rtcpPort) = 0;
  virtual int StartReceive(int channel) = 0;
  virtual int StopListen(int channel) = 0;
  virtual int StartSend(int channel) = 0;
  virtual int StopSend(int channel) = 0;
  virtual int StartPlayout(int channel) = 0;
  virtual int StopPlayout(int channel) = 0;
  // The channel books its traffic under this kind from now on.
  virtual int SetNetworkType(int channel, bool wifi) = 0;
  virtual int SetDtmfCb(int channel, DtmfCallback callback) = 0;
  virtual int SetMediaTimeoutCb(int channel, MediaTimeoutCallback callback) = 0;
  // Whether the audio device's recording side is initialised; false before Init.
  virtual bool GetRecordingIsInitialized() = 0;

 protected:
  virtual ~VoEBase() = default;
};

class VoECodec {
 public:
  static VoECodec* GetInterface(VoiceEngine* engine) {
    return engine ? engine->QueryCodec() : nullptr;
  }
  virtual int Release() = 0;

  virtual int NumOfCodecs() = 0;
  virtual int GetCodec(int index, CodecInst& codec) = 0;
  virtual int SetSendCodec(int channel, const CodecInst& codec) = 0;
  virtual int SetRecPayloadType(int channel, const CodecInst& codec) = 0;
  virtual int SetVADStatus(int channel, bool enable, VadModes mode, bool disableDTX) = 0;

 protected:
  virtual ~VoECodec() = default;
};

class VoEDtmf {
 public:
  static VoEDtmf* GetInterface(VoiceEngine* engine) {
    return engine ? engine->QueryDtmf() : nullptr;
  }
  virtual int Release() = 0;

  // Events 0-9 for the digits, 10 "*", 11 "#".
  virtual int SendTelephoneEvent(int channel, int eventCode, bool outOfBand, int lengthMs,
                                 int attenuationDb) = 0;
  virtual int PlayDtmfTone(int eventCode, int lengthMs, int attenuationDb) = 0;

 protected:
  virtual ~VoEDtmf() = default;
};

class VoEHardware {
 public:
  static VoEHardware* GetInterface(VoiceEngine* engine) {
    return engine ? engine->QueryHardware() : nullptr;
  }
  virtual int Release() = 0;

  virtual int SetLoudspeakerStatus(bool enable) = 0;
  virtual int GetLoudspeakerStatus(bool& enabled) = 0;

 protected:
  virtual ~VoEHardware() = default;
};

class VoENetwork {
 public:
  static VoENetwork* GetInterface(VoiceEngine* engine) {
    return engine ? engine->QueryNetwork() : nullptr;
  }
  virtual int Release() = 0;

  virtual int SetPacketTimeoutNotification(int channel, bool enable, int timeoutSeconds) = 0;
  // start: wall-clock seconds of the channel's first packet (0: none yet); bytes per network kind.
  virtual int getNetworkStatistic(int channel, int64_t& start, int64_t& sendMobile,
                                  int64_t& receiveMobile, int64_t& sendWifi,
                                  int64_t& receiveWifi) = 0;

 protected:
  virtual ~VoENetwork() = default;
};

class VoERTP_RTCP {
 public:
  static VoERTP_RTCP* GetInterface(VoiceEngine* engine) {
    return engine ? engine->QueryRtpRtcp() : nullptr;
  }
  virtual int Release() = 0;

  virtual int GetRTCPStatistics(int channel, CallStatistics& statistics) = 0;
  virtual int SetNACKStatus(int channel, bool enable, int maxPackets) = 0;

 protected:
  virtual ~VoERTP_RTCP() = default;
};

class VoEVolumeControl {
 public:
  static VoEVolumeControl* GetInterface(VoiceEngine* engine) {
    return engine ? engine->QueryVolumeControl() : nullptr;
  }
  virtual int Release() = 0;

  virtual int SetMicVolume(unsigned int volume) = 0;
  virtual int SetSystemInputMute(bool enable) = 0;
  virtual int GetSystemInputMute(bool& enabled) = 0;

 protected:
  virtual ~VoEVolumeControl() = default;
};

class VoEAudioProcessing {
 public:
  static VoEAudioProcessing* GetInterface(VoiceEngine* engine) {
    return engine ? engine->QueryAudioProcessing() : nullptr;
  }
  virtual int Release() = 0;

  virtual int SetAgcStatus(bool enable, AgcModes mode) = 0;
  virtual int SetEcStatus(bool enable, EcModes mode) = 0;
  virtual int SetNsStatus(bool enable, NsModes mode) = 0;

 protected:
  virtual ~VoEAudioProcessing() = default;
};

}  // namespace mediaengine

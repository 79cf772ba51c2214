#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "media/engine/audio_device/audio_device.h"
#include "media/engine/audio_processing/audio_processor.h"
#include "media/engine/interface/voice_engine.h"
#include "media/engine/voice/engine_books.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/telephone_events.h"
#include "media/engine/voice/voice_channel.h"

namespace mediaengine {

// Error codes LastError answers.
enum VoiceEngineError : int {
  kVoiceErrorNone = 0,
  kVoiceErrorChannelNotValid = 8002,
  kVoiceErrorInvalidArgument = 8005,
  kVoiceErrorNotInitialized = 8026,
  kVoiceErrorCodecNotSupported = 8030,
  kVoiceErrorSocket = 8040,
  kVoiceErrorTooManyChannels = 8045,
};
constexpr int kMaxVoiceChannels = 32;

// The voice engine: channels over oRTP, a 10 ms audio thread (device, processing, encode and
// send, playout mix) and a network thread (receive, telephone events, time-outs). One object
// serves every sub-interface; references are counted together.
class VoiceEngineImpl final : public VoiceEngine,
                              public VoEBase,
                              public VoECodec,
                              public VoEDtmf,
                              public VoEHardware,
                              public VoENetwork,
                              public VoERTP_RTCP,
                              public VoEVolumeControl,
                              public VoEAudioProcessing,
                              private EngineBooks<VoiceChannel> {
 public:
  VoiceEngineImpl();
  ~VoiceEngineImpl() override;

  VoEBase* QueryBase() override { return take<VoEBase>(); }
  VoECodec* QueryCodec() override { return take<VoECodec>(); }
  VoEDtmf* QueryDtmf() override { return take<VoEDtmf>(); }
  VoEHardware* QueryHardware() override { return take<VoEHardware>(); }
  VoENetwork* QueryNetwork() override { return take<VoENetwork>(); }
  VoERTP_RTCP* QueryRtpRtcp() override { return take<VoERTP_RTCP>(); }
  VoEVolumeControl* QueryVolumeControl() override { return take<VoEVolumeControl>(); }
  VoEAudioProcessing* QueryAudioProcessing() override { return take<VoEAudioProcessing>(); }
  int Release() override;
  int references() const { return references_; }

  // VoEBase
  int Init() override;
  int Terminate() override;
  int LastError() override { return lastError_; }
  int CreateChannel() override;
  int DeleteChannel(int channel) override;
  int SetLocalReceiver(int channel, int rtpPort, int rtcpPort, const char* ip,
                       const char* multicastIp) override;
  int SetSendDestination(int channel, int rtpPort, const char* ip, int sourcePort,
                         int rtcpPort) override;
  int StartReceive(int channel) override;
  int StopListen(int channel) override;
  int StartSend(int channel) override;
  int StopSend(int channel) override;
  int StartPlayout(int channel) override;
  int StopPlayout(int channel) override;
  int SetNetworkType(int channel, bool wifi) override;
  int SetDtmfCb(int channel, DtmfCallback callback) override;
  int SetMediaTimeoutCb(int channel, MediaTimeoutCallback callback) override;
  bool GetRecordingIsInitialized() override;

  // VoECodec
  int NumOfCodecs() override;
  int GetCodec(int index, CodecInst& codec) override;
  int SetSendCodec(int channel, const CodecInst& codec) override;
  int SetRecPayloadType(int channel, const CodecInst& codec) override;
  int SetVADStatus(int channel, bool enable, VadModes mode, bool disableDTX) override;

  // VoEDtmf
  int SendTelephoneEvent(int channel, int eventCode, bool outOfBand, int lengthMs,
                         int attenuationDb) override;
  int PlayDtmfTone(int eventCode, int lengthMs, int attenuationDb) override;

  // VoEHardware
  int SetLoudspeakerStatus(bool enable) override;
  int GetLoudspeakerStatus(bool& enabled) override;

  // VoENetwork
  int SetPacketTimeoutNotification(int channel, bool enable, int timeoutSeconds) override;
  int getNetworkStatistic(int channel, int64_t& start, int64_t& sendMobile, int64_t& receiveMobile,
                          int64_t& sendWifi, int64_t& receiveWifi) override;

  // VoERTP_RTCP
  int GetRTCPStatistics(int channel, CallStatistics& statistics) override;
  int SetNACKStatus(int channel, bool enable, int maxPackets) override;
  // What the peer last reported of this channel's stream.
  PeerReport GetPeerReport(int channel);
  // Sequence numbers the peer asked this channel for again.
  std::vector<uint16_t> GetNackedByPeer(int channel);

  // VoEVolumeControl
  int SetMicVolume(unsigned int volume) override;
  int SetSystemInputMute(bool enable) override;
  int GetSystemInputMute(bool& enabled) override;

  // VoEAudioProcessing
  int SetAgcStatus(bool enable, AgcModes mode) override;
  int SetEcStatus(bool enable, EcModes mode) override;
  int SetNsStatus(bool enable, NsModes mode) override;

 private:
  template <typename Interface>
  Interface* take() {
    ++references_;
    return this;
  }
  std::shared_ptr<VoiceChannel> channel(int id) { return findChannel(id, kVoiceErrorChannelNotValid); }
  // Starts the device's recording while a channel sends, stops it when none does.
  void updateRecording();
  // Waits for the next 10 ms tick, on the real time or the injected audio clock; false once
  // the engine stops.
  bool waitForTick(std::chrono::steady_clock::time_point& next, double& due);
  void audioLoop(double firstTick);
  void networkLoop();
  void stopThreads();

  Environment settings_;
  const MediaClock clock_;  // the audio ticks' clock, and the channels'
  std::unique_ptr<AudioDeviceModule> device_;
  AudioProcessor processor_;
  std::mutex toneLock_;
  DtmfTonePlayer tone_;
  std::atomic<bool> initialized_{false};
  std::atomic<bool> muted_{false};
  std::atomic<bool> loudspeaker_{false};
  std::atomic<unsigned int> micVolume_{255};

  std::mutex runLock_;
  std::condition_variable runSignal_;
  bool running_ = false;
  std::thread audioThread_;
  std::thread networkThread_;
};

// The factory function to register with setEngineFactory for the voice side.
VoiceEngine* createVoiceEngine();

}  // namespace mediaengine

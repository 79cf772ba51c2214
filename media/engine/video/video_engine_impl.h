/*
 * Declares the engine object behind the video sub-interfaces, along with its error codes and id
 * limits. The private EngineBooks base keeps the channels, while this class adds the allocated
 * cameras, the environment and the network thread. A Query call counts a reference and returns the
 * same object seen through another interface. Captures connect cameras to channels, holding the
 * channels weakly so that the books decide how long a channel lives. Two locks divide the state:
 * the books' lock covers channels and captures, and runLock_ covers the thread's run flag.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "media/engine/interface/video_engine.h"
#include "media/engine/video/video_channel.h"
#include "media/engine/video_capture/video_devices.h"
#include "media/engine/voice/engine_books.h"
#include "media/engine/voice/environment.h"

namespace mediaengine {

// Error codes LastError answers.
enum VideoEngineError : int {
  kViEErrorNone = 0,
  kViEErrorNotInitialized = 12000,
  kViEErrorChannelNotValid = 12002,
  kViEErrorTooManyChannels = 12003,
  kViEErrorInvalidArgument = 12005,
  kViEErrorSocket = 12010,
  kViEErrorCodecInvalid = 12020,
  kViEErrorCaptureDeviceNotValid = 12030,
  kViEErrorRenderNotValid = 12040,
};
// The limit handed to addChannel; CreateChannel reports kViEErrorTooManyChannels when that call
// refuses.
constexpr int kMaxVideoChannels = 256;
// 0x1001 is 4097, well above the limit of 256 channels. Render calls take either kind of id and
// try cameras first, so a camera id that equalled a channel id would hide that channel from them.
constexpr int kFirstCaptureId = 0x1001;

// The video engine: channels over plain UDP with RTCP reports and feedback, cameras from the
// environment, renderers from the environment, and one network thread (receive, assemble,
// decode, render, NACK and PLI timers, conference answers). Encoding runs on each camera's
// thread. One object serves every sub-interface; references are counted together.
class VideoEngineImpl final : public VideoEngine,
                              public ViEBase,
                              public ViECapture,
                              public ViECodec,
                              public ViENetwork,
                              public ViERender,
                              public ViERTP_RTCP,
                              private EngineBooks<VideoChannel> {
 public:
  VideoEngineImpl();
  ~VideoEngineImpl() override;

  ViEBase* QueryBase() override { return take<ViEBase>(); }
  ViECapture* QueryCapture() override { return take<ViECapture>(); }
  ViECodec* QueryCodec() override { return take<ViECodec>(); }
  ViENetwork* QueryNetwork() override { return take<ViENetwork>(); }
  ViERender* QueryRender() override { return take<ViERender>(); }
  ViERTP_RTCP* QueryRtpRtcp() override { return take<ViERTP_RTCP>(); }
  int Release() override;

  // ViEBase
  int Init() override;
  // The methods here don't clear the code when they succeed, so it tells something only straight
  // after a call that failed.
  int LastError() override { return lastError_; }
  int SetVoiceEngine(VoiceEngine* voiceEngine) override;
  int CreateChannel(int& channel) override;
  int DeleteChannel(int channel) override;
  int StartReceive(int channel) override;
  int StopReceive(int channel) override;
  int StartSend(int channel) override;
  int StopSend(int channel) override;

  // ViECapture
  int NumberOfCaptureDevices() override;
  int GetCaptureDevice(unsigned int index, char* name, unsigned int nameLength, char* uniqueId,
                       unsigned int uniqueIdLength) override;
  int NumberOfCapabilities(const char* uniqueId, unsigned int uniqueIdLength) override;
  int GetCaptureCapability(const char* uniqueId, unsigned int uniqueIdLength, unsigned int index,
                           CaptureCapability& capability) override;
  int AllocateCaptureDevice(const char* uniqueId, unsigned int uniqueIdLength,
                            int& captureId) override;
  int ConnectCaptureDevice(int captureId, int channel) override;
  int StartCapture(int captureId, const CaptureCapability& capability) override;
  int StopCapture(int captureId) override;
  int ReleaseCaptureDevice(int captureId) override;
  int SetLocalVideoWindow(int captureId, void* window) override;
  int GetOrientation(const char* uniqueId, int& orientation) override;
  int SetRotateCapturedFrames(int captureId, int rotation) override;

  // ViECodec
  int NumberOfCodecs() override;
  int GetCodec(uint8_t listNumber, VideoCodec& codec) override;
  int SetSendCodec(int channel, const VideoCodec& codec) override;
  int GetSendCodec(int channel, VideoCodec& codec) override;
  int SetReceiveCodec(int channel, const VideoCodec& codec) override;

  // ViENetwork
  int SetLocalReceiver(int channel, uint16_t rtpPort, uint16_t rtcpPort, const char* ip) override;
  int SetSendDestination(int channel, const char* ip, uint16_t rtpPort, uint16_t rtcpPort,
                         uint16_t sourceRtpPort, uint16_t sourceRtcpPort) override;
  int SendUDPPacket(int channel, const void* data, unsigned int length, int& transmittedBytes,
                    bool useRtcpSocket, uint16_t port, const char* ip) override;
  int setNetworkType(int channel, bool wifi) override;
  int getNetworkStatistic(int channel, int64_t& start, int64_t& sendMobile,
                          int64_t& receiveMobile, int64_t& sendWifi,
                          int64_t& receiveWifi) override;
  int setVideoConfCb(int channel, VideoConferenceCallback callback) override;
  int setVideoConferenceFlag(int channel, const char* clientId, const char* memberId,
                             const char* conferenceId, const char* conferencePassword, int port,
                             const char* serverAddress) override;

  // ViERender
  int AddRenderer(int renderId, void* window, unsigned int zOrder, VideoSizeCallback sizeCallback,
                  float left, float top, float right, float bottom) override;
  int StartRender(int renderId) override;
  int StopRender(int renderId) override;
  int RemoveRenderer(int renderId) override;

  // ViERTP_RTCP
  int SetNACKStatus(int channel, bool enable) override;
  int SetRTCPStatus(int channel, RTCPMethod mode) override;
  int GetSentRTCPStatistics(int channel, unsigned short& fractionLost,
                            unsigned int& cumulativeLost, unsigned int& extendedMax,
                            unsigned int& jitter, int& rttMs) override;
  int GetRTPStatistics(int channel, unsigned int& bytesSent, unsigned int& packetsSent,
                       unsigned int& bytesReceived, unsigned int& packetsReceived) override;

  // Passes the error code along with the id, so channel methods simply return -1 on null. The
  // shared pointer keeps the channel alive for the caller even if DeleteChannel runs at the same
  // time.
  std::shared_ptr<VideoChannel> channel(int id) { return findChannel(id, kViEErrorChannelNotValid); }

 private:
  // One allocated camera: the frames it captures go to its channels' encoders and its preview.
  class Capture final : public VideoFrameSink {
   public:
    // Inside the initializer's parentheses, device is the parameter, not the member of the same
    // name.
    explicit Capture(std::shared_ptr<VideoCaptureDevice> device) : device(std::move(device)) {}
    void onCapturedFrame(const I420Frame& frame) override;
    void connect(std::shared_ptr<VideoChannel> channel);
    void setPreview(std::shared_ptr<VideoRenderSink> sink);
    int startPreview(bool on);

    // Set once and never replaced, so the engine can call start and stop on it without taking
    // lock_.
    const std::shared_ptr<VideoCaptureDevice> device;
    bool capturing = false;
   private:
    // Guards the three members below and is separate from the engine's lock of the same name. It
    // is held only to read or change them, not while a frame is encoded or drawn, because frames
    // arrive on the camera's thread while the application changes the setup.
    std::mutex lock_;
    // Entries can outlive their channels; onCapturedFrame passes over the expired ones.
    std::vector<std::weak_ptr<VideoChannel>> channels_;
    std::shared_ptr<VideoRenderSink> preview_;
    // Set by startPreview only when there is a sink, and cleared whenever setPreview changes it.
    bool previewStarted_ = false;
  };

  // Counts the reference before handing out the pointer, so each Query call needs its own Release.
  // The return converts to the requested base, and with several bases that address can differ from
  // the object's own, so a pointer to one interface must not be cast blindly to another.
  template <typename Interface>
  Interface* take() {
    ++references_;
    return this;
  }
  std::shared_ptr<Capture> capture(int id);
  // Fetches the current camera list from the environment; the engine itself stores only the
  // cameras that were allocated.
  std::vector<std::shared_ptr<VideoCaptureDevice>> devices();
  std::shared_ptr<VideoCaptureDevice> device(const char* uniqueId);
  void networkLoop();
  void stopThread();

  Environment settings_;
  // Receiving is timed on it; it follows a clock a test installed, so a test can hold the
  // engine's timers.
  const MediaClock clock_ = MediaClock::processClockInTests();
  // Atomic because CreateChannel reads it without a lock. It becomes true only after the network
  // thread has been started, and stopThread clears it once that thread has been joined.
  std::atomic<bool> initialized_{false};
  std::map<int, std::shared_ptr<Capture>> captures_;  // under the books' lock
  // Only counts upward under the books' lock, so a released id isn't handed out again: the first
  // camera gets 4097 and the next 4098, even if the first was released in between.
  int nextCaptureId_ = kFirstCaptureId;
  VoiceEngine* voiceEngine_ = nullptr;

  // Guards running_ and pairs with runSignal_. The network thread takes this lock and the books'
  // lock one after the other, never nested; keeping it so rules out a deadlock between the two.
  std::mutex runLock_;
  std::condition_variable runSignal_;
  bool running_ = false;
  // Uses the engine through this, so it must be joined before any member is destroyed. The
  // destructor does that through stopThread; destroying a thread that is still joinable would
  // terminate the process.
  std::thread networkThread_;
};

// The factory function to register with setEngineFactory for the video side.
VideoEngine* createVideoEngine();

}  // namespace mediaengine

#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/testing/free_ports.h"
#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/video/video_engine_impl.h"
#include "media/engine/video_capture/test_frames.h"
#include "media/engine/voice/audio_codecs.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/voice_engine_impl.h"

// The process's CPU time over a whole call between two voice engines in this process, as a share
// of one core ("core_share", the media target is at most 0.25 for a call with video): both engines
// speak the synthetic voice in G.729 over 127.0.0.1 with the audio processing of a call (noise
// suppression, echo control, gain control). Baseline: the same two engines started and idle, no
// call (their audio and network threads only).
// BM_VoiceVideoCallTwoEngines is that call with video: H.264 352x288 at 15 frames a second both
// ways, each side filming with a camera that hands out pictures drawn beforehand (a real camera
// draws nothing) and showing the peer's pictures in a view that only counts them. "of_target" is the core share over the
// media target of 0.25 (at most 1 meets it); "pictures" are the pictures both views got.
namespace {

constexpr double kCallBenchSeconds = 10.0;
constexpr double kCallCoreShareTarget = 0.25;

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::unique_ptr<mediaengine::VoiceEngineImpl> callBenchEngine(mediaengine::Environment environment = {}) {
  environment.bindAddress = "127.0.0.1";
  environment.audioDevice = [] {
    auto device = mediaengine::FileAudioDevice::voice();
    device->keepPlayout(false);
    return std::unique_ptr<mediaengine::AudioDeviceModule>(std::move(device));
  };
  mediaengine::setEnvironment(environment);
  auto engine = std::make_unique<mediaengine::VoiceEngineImpl>();
  engine->Init();
  engine->SetNsStatus(true, mediaengine::kNsVeryHighSuppression);
  engine->SetEcStatus(true, mediaengine::kEcAecm);
  engine->SetAgcStatus(true, mediaengine::kAgcAdaptiveDigital);
  return engine;
}

// Runs for the call's length and reports the CPU share.
void measureCall(benchmark::State& state) {
  for (auto _ : state) {
    const double cpuStart = processCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kCallBenchSeconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.counters["core_share"] = (processCpuSeconds() - cpuStart) / wall;
  }
}

void BM_VoiceCallTwoEngines(benchmark::State& state) {
  auto a = callBenchEngine();
  auto b = callBenchEngine();
  const auto codec = mediaengine::findAudioCodec("G729", 8000);
  const int channelA = a->CreateChannel(), channelB = b->CreateChannel();
  const int portA = freeEvenPortPair(), portB = freeEvenPortPair();
  if (!codec || channelA < 0 || channelB < 0 ||
      a->SetLocalReceiver(channelA, portA, portA + 1, nullptr, nullptr) != 0 ||
      b->SetLocalReceiver(channelB, portB, portB + 1, nullptr, nullptr) != 0 ||
      a->SetSendDestination(channelA, portB, "127.0.0.1", 0, portB + 1) != 0 ||
      b->SetSendDestination(channelB, portA, "127.0.0.1", 0, portA + 1) != 0) {
    state.SkipWithError("call setup failed");
    return;
  }
  for (const auto& [engine, channel] : {std::make_pair(a.get(), channelA), std::make_pair(b.get(), channelB)}) {
    engine->SetSendCodec(channel, *codec);
    engine->SetRecPayloadType(channel, *codec);
    engine->StartReceive(channel);
    engine->StartPlayout(channel);
    engine->StartSend(channel);
  }
  measureCall(state);
  mediaengine::setEnvironment({});
}
BENCHMARK(BM_VoiceCallTwoEngines)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A view that only counts the pictures it is given.
class CountingView final : public mediaengine::VideoRenderSink {
 public:
  void renderFrame(const mediaengine::I420Frame&) override { ++pictures; }
  std::atomic<int64_t> pictures{0};
};

// A camera that hands out 30 pictures drawn beforehand, in turn, in real time.
class PredrawnCamera final : public mediaengine::VideoCaptureDevice {
 public:
  ~PredrawnCamera() override { stop(); }
  std::string name() const override { return "Bench camera"; }
  std::string uniqueId() const override { return "bench-camera"; }
  std::vector<mediaengine::CaptureCapability> capabilities() const override { return {}; }
  int start(const mediaengine::CaptureCapability& capability, mediaengine::VideoFrameSink* sink) override {
    stop();
    if (!sink || !capability.width || !capability.height || !capability.maxFPS) return -1;
    pictures_.resize(30);
    for (uint32_t i = 0; i < pictures_.size(); ++i)
      mediaengine::drawTestFrame(i, static_cast<int>(capability.width), static_cast<int>(capability.height),
                                 pictures_[i]);
    running_ = true;
    thread_ = std::thread([this, sink, fps = capability.maxFPS] {
      const auto period = std::chrono::microseconds(1'000'000 / fps);
      auto due = std::chrono::steady_clock::now();
      for (uint32_t number = 0; running_; ++number) {
        mediaengine::I420Frame& picture = pictures_[number % pictures_.size()];
        picture.timestamp = number * (90000u / fps);
        sink->onCapturedFrame(picture);
        due += period;
        std::this_thread::sleep_until(due);
      }
    });
    return 0;
  }
  int stop() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    return 0;
  }

 private:
  std::vector<mediaengine::I420Frame> pictures_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

// One side of the call with video: its voice and video engines, camera and view.
struct VideoCallSide {
  std::shared_ptr<PredrawnCamera> camera = std::make_shared<PredrawnCamera>();
  std::shared_ptr<CountingView> view = std::make_shared<CountingView>();
  std::unique_ptr<mediaengine::VoiceEngineImpl> voice;
  std::unique_ptr<mediaengine::VideoEngineImpl> video;
  int voiceChannel = -1, videoChannel = -1, captureId = -1;
  int voicePort = 0, videoPort = 0;

  VideoCallSide() {
    mediaengine::Environment environment;
    auto ownCamera = camera;
    auto ownView = view;
    environment.captureDevices = [ownCamera] {
      return std::vector<std::shared_ptr<mediaengine::VideoCaptureDevice>>{ownCamera};
    };
    environment.renderer = [ownView](int, void*) -> std::shared_ptr<mediaengine::VideoRenderSink> { return ownView; };
    voice = callBenchEngine(std::move(environment));  // the video engine takes the same environment
    video = std::make_unique<mediaengine::VideoEngineImpl>();
    video->Init();
    voiceChannel = voice->CreateChannel();
    video->CreateChannel(videoChannel);
    voicePort = freeEvenPortPair();
    videoPort = freeEvenPortPair();
  }
  ~VideoCallSide() {
    if (captureId >= 0) video->StopCapture(captureId);
    camera->stop();
  }

  // Sends to `peer` and starts everything; false when a step failed.
  bool callWith(const VideoCallSide& peer, const mediaengine::CodecInst& voiceCodec,
                const mediaengine::VideoCodec& videoCodec) {
    if (voice->SetLocalReceiver(voiceChannel, voicePort, voicePort + 1, nullptr, nullptr) != 0 ||
        voice->SetSendDestination(voiceChannel, peer.voicePort, "127.0.0.1", 0, peer.voicePort + 1) != 0 ||
        video->SetLocalReceiver(videoChannel, videoPort, videoPort + 1, nullptr) != 0 ||
        video->SetSendDestination(videoChannel, "127.0.0.1", peer.videoPort, peer.videoPort + 1, 0, 0) != 0 ||
        voice->SetSendCodec(voiceChannel, voiceCodec) != 0 || voice->SetRecPayloadType(voiceChannel, voiceCodec) != 0 ||
        video->SetSendCodec(videoChannel, videoCodec) != 0 || video->SetReceiveCodec(videoChannel, videoCodec) != 0)
      return false;
    video->SetRTCPStatus(videoChannel, mediaengine::kRtcpNonCompound_RFC5506);
    video->SetNACKStatus(videoChannel, true);
    if (video->AddRenderer(videoChannel, view.get(), 2, nullptr, 0, 0, 1, 1) != 0 ||
        video->StartRender(videoChannel) != 0 || video->StartReceive(videoChannel) != 0 ||
        video->StartSend(videoChannel) != 0)
      return false;
    voice->StartReceive(voiceChannel);
    voice->StartPlayout(voiceChannel);
    voice->StartSend(voiceChannel);
    char name[64] = {}, uniqueId[64] = {};
    mediaengine::CaptureCapability capability;
    capability.width = videoCodec.width;
    capability.height = videoCodec.height;
    capability.maxFPS = videoCodec.maxFramerate;
    return video->GetCaptureDevice(0, name, sizeof name, uniqueId, sizeof uniqueId) == 0 &&
           video->AllocateCaptureDevice(uniqueId, sizeof uniqueId, captureId) == 0 &&
           video->ConnectCaptureDevice(captureId, videoChannel) == 0 &&
           video->StartCapture(captureId, capability) == 0;
  }
};

bool findH264(mediaengine::VideoEngineImpl& engine, mediaengine::VideoCodec& codec) {
  for (int i = 0; i < engine.NumberOfCodecs(); ++i) {
    if (engine.GetCodec(static_cast<uint8_t>(i), codec) == 0 && codec.codecType == mediaengine::kVideoCodecH264) {
      codec.width = 352;
      codec.height = 288;
      codec.maxFramerate = 15;
      return true;
    }
  }
  return false;
}

void BM_VoiceVideoCallTwoEngines(benchmark::State& state) {
  auto a = std::make_unique<VideoCallSide>();
  auto b = std::make_unique<VideoCallSide>();
  const auto voiceCodec = mediaengine::findAudioCodec("G729", 8000);
  mediaengine::VideoCodec videoCodec;
  if (!voiceCodec || !findH264(*a->video, videoCodec) || !a->callWith(*b, *voiceCodec, videoCodec) ||
      !b->callWith(*a, *voiceCodec, videoCodec)) {
    state.SkipWithError("call setup failed");
    return;
  }
  measureCall(state);
  state.counters["of_target"] = state.counters["core_share"] / kCallCoreShareTarget;
  state.counters["pictures"] = static_cast<double>(a->view->pictures + b->view->pictures);
  a.reset();
  b.reset();
  mediaengine::setEnvironment({});
}
BENCHMARK(BM_VoiceVideoCallTwoEngines)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_TwoIdleVoiceEngines(benchmark::State& state) {
  auto a = callBenchEngine();
  auto b = callBenchEngine();
  measureCall(state);
  mediaengine::setEnvironment({});
}
BENCHMARK(BM_TwoIdleVoiceEngines)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

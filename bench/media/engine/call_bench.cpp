#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <thread>

#include "bench/media/engine/bench_ports.h"
#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/voice/audio_codecs.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/voice_engine_impl.h"

// The process's CPU time over a whole call between two voice engines in this process, as a share
// of one core ("core_share", the media target is at most 0.25 for a call with video): both engines
// speak the synthetic voice in G.729 over 127.0.0.1 with the audio processing of a call (noise
// suppression, echo control, gain control). Baseline: the same two engines started and idle, no
// call (their audio and network threads only).
namespace {

constexpr double kCallBenchSeconds = 10.0;

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::unique_ptr<mediaengine::VoiceEngineImpl> callBenchEngine() {
  mediaengine::Environment environment;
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
  const int portA = benchFreePort(), portB = benchFreePort();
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

void BM_TwoIdleVoiceEngines(benchmark::State& state) {
  auto a = callBenchEngine();
  auto b = callBenchEngine();
  measureCall(state);
  mediaengine::setEnvironment({});
}
BENCHMARK(BM_TwoIdleVoiceEngines)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

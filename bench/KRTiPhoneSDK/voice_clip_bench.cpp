// Voice clips: decoding a 10-second clip to WAV, encoding 10 seconds of sound, and a voice
// change, each against the bare opencore-amrnb loop over the same frames. The "realtime"
// counter says how many seconds of sound one second of work handles.

#include <benchmark/benchmark.h>
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVAmrCodec.h"
#include "KRTiPhoneSDK/QVVoiceChanger.h"

namespace {

constexpr double kClipSeconds = 10;
constexpr std::size_t kClipSamples = 80000;

std::string speechLikePcm() {
  std::string pcm(kClipSamples * 2, '\0');
  for (std::size_t i = 0; i < kClipSamples; ++i) {
    const double t = static_cast<double>(i) / 8000;
    const auto sample = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 660 * t) *
                                                                                          std::sin(2 * M_PI * 3 * t));
    std::memcpy(pcm.data() + 2 * i, &sample, 2);
  }
  return pcm;
}

const std::string& pcm() {
  static const std::string made = speechLikePcm();
  return made;
}
const std::string& clip() {
  static const std::string made = *qvamr::encodePcm(pcm());
  return made;
}

void realtime(benchmark::State& state) {
  state.counters["realtime"] =
      benchmark::Counter(kClipSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeClipToWave(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qvamr::decodeToWave(clip()));
  realtime(state);
}
BENCHMARK(BM_DecodeClipToWave)->Unit(benchmark::kMillisecond);

void BM_BareAmrDecode(benchmark::State& state) {
  const std::string& frames = clip();
  std::array<short, 160> out{};
  for (auto _ : state) {
    void* decoder = Decoder_Interface_init();
    for (std::size_t at = 6; at + 13 <= frames.size(); at += 13) {
      Decoder_Interface_Decode(decoder, reinterpret_cast<const unsigned char*>(frames.data() + at), out.data(), 0);
    }
    Decoder_Interface_exit(decoder);
    benchmark::DoNotOptimize(out);
  }
  realtime(state);
}
BENCHMARK(BM_BareAmrDecode)->Unit(benchmark::kMillisecond);

void BM_EncodePcmToClip(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qvamr::encodePcm(pcm()));
  realtime(state);
}
BENCHMARK(BM_EncodePcmToClip)->Unit(benchmark::kMillisecond);

void BM_BareAmrEncode(benchmark::State& state) {
  const std::string& samples = pcm();
  std::array<short, 160> speech{};
  std::array<unsigned char, 64> out{};
  for (auto _ : state) {
    void* encoder = Encoder_Interface_init(0);
    for (std::size_t at = 0; at + 320 <= samples.size(); at += 320) {
      std::memcpy(speech.data(), samples.data() + at, 320);
      Encoder_Interface_Encode(encoder, MR475, speech.data(), out.data(), 0);
    }
    Encoder_Interface_exit(encoder);
    benchmark::DoNotOptimize(out);
  }
  realtime(state);
}
BENCHMARK(BM_BareAmrEncode)->Unit(benchmark::kMillisecond);

void BM_VoiceChangeOctaveUp(benchmark::State& state) {
  const std::string wave = *qvamr::decodeToWave(clip());
  for (auto _ : state) {
    const std::string changed = qvamr::changeVoice(wave, {0, 12, 0});
    benchmark::DoNotOptimize(qvamr::encodePcm(changed));
  }
  realtime(state);
}
BENCHMARK(BM_VoiceChangeOctaveUp)->Unit(benchmark::kMillisecond);

}  // namespace

// SoundTouch voice change of decoded clips.

#include "KRTiPhoneSDK/QVVoiceChanger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVAmrCodec.h"
#include "tests/KRTiPhoneSDK/voice_fixture.h"

namespace {

// The header counts whole frames of 160 samples: 16000 samples make 100 frames. Pass a multiple of
// 160, or the division drops the remainder from the count.
std::string waveOf(const std::vector<int16_t>& samples) {
  return qvamr::waveHeader(static_cast<uint32_t>(samples.size() / 160)) + voicetest::bytesOf(samples);
}

// Covers samples from `from` up to but not including `to`; an empty range would divide zero by
// zero.
double rms(const std::vector<int16_t>& samples, std::size_t from, std::size_t to) {
  double energy = 0;
  for (std::size_t i = from; i < to; ++i) energy += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(energy / static_cast<double>(to - from));
}

TEST(VoiceChanger, AnOctaveUpKeepsTheDurationAndTheTail) {
  const auto tone = voicetest::sine(300, 0.5, 16000);
  const auto changed = voicetest::samplesOf(qvamr::changeVoice(waveOf(tone), {0, 12, 0}));
  EXPECT_NEAR(static_cast<double>(changed.size()), 16000.0, 160.0) << "within one frame";
  // A 300 Hz sine crosses zero 600 times a second; an octave up, 12 semitones, doubles that to
  // 1200.
  EXPECT_NEAR(voicetest::zeroCrossingsPerSecond(changed), 1200, 60);
  // The last 100 ms still sound as loud as the rest: the processor was flushed.
  ASSERT_GT(changed.size(), 2000u);
  // The size check above also keeps the unsigned subtraction of 1600 below from wrapping round.
  const double whole = rms(changed, 800, changed.size());
  EXPECT_GT(rms(changed, changed.size() - 1600, changed.size() - 800), 0.5 * whole);
}

TEST(VoiceChanger, SilenceStaysSilentWithoutAClickFromTheHeader) {
  // Every input sample is zero, so header bytes taken for sound would be the loud ones.
  const auto changed = voicetest::samplesOf(qvamr::changeVoice(waveOf(std::vector<int16_t>(8000, 0)), {0, 12, 0}));
  ASSERT_FALSE(changed.empty());
  const auto loudest = std::max_element(changed.begin(), changed.end(), [](int16_t a, int16_t b) {
    return std::abs(a) < std::abs(b);
  });
  EXPECT_LE(std::abs(*loudest), 2);
}

TEST(VoiceChanger, DoubleTempoHalvesTheDuration) {
  // A tempo change of 100 percent plays twice as fast: 16000 samples become about 8000.
  const auto changed = voicetest::samplesOf(qvamr::changeVoice(waveOf(voicetest::sine(300, 0.5, 16000)), {100, 0, 0}));
  EXPECT_NEAR(static_cast<double>(changed.size()), 8000.0, 160.0);
  EXPECT_TRUE(qvamr::changeVoice(qvamr::waveHeader(0), {0, 12, 0}).empty());
}

}  // namespace

/*
 * Turns the 16-bit samples behind a WAV header into fractions of full scale, sends them through
 * one SoundTouch processor in a single batch, and turns what comes out back into 16-bit samples.
 * The result has no header, and its length follows the tempo and rate changes.
 */
#include "KRTiPhoneSDK/QVVoiceChanger.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "KRTiPhoneSDK/QVAmrCodec.h"

namespace qvamr {
namespace {

constexpr int kSequenceMs = 40;
constexpr int kSeekWindowMs = 15;
constexpr int kOverlapMs = 6;
constexpr float kSampleScale = 32768.0f;

}  // namespace

std::string changeVoice(std::string_view wave, const VoiceChange& change) {
  // A wave that is no longer than its header has no samples, so the result is empty.
  if (wave.size() <= kWaveHeaderBytes) return {};
  const std::string_view data = wave.substr(kWaveHeaderBytes);
  // An odd last byte is dropped: 5 bytes of data make 2 samples.
  const std::size_t count = data.size() / 2;
  std::vector<soundtouch::SAMPLETYPE> input(count);
  for (std::size_t i = 0; i < count; ++i) {
    int16_t sample = 0;
    std::memcpy(&sample, data.data() + 2 * i, 2);
    // Dividing by 32768 maps 16384 to 0.5; this needs SoundTouch's floating-point sample type,
    // since integers would lose the fraction.
    input[i] = static_cast<soundtouch::SAMPLETYPE>(sample / kSampleScale);
  }

  soundtouch::SoundTouch processor;
  processor.setSampleRate(8000);
  processor.setChannels(1);
  processor.setTempoChange(change.tempoChange);
  processor.setPitchSemiTones(change.pitch);
  processor.setRateChange(change.rate);
  processor.setSetting(SETTING_SEQUENCE_MS, kSequenceMs);
  processor.setSetting(SETTING_SEEKWINDOW_MS, kSeekWindowMs);
  processor.setSetting(SETTING_OVERLAP_MS, kOverlapMs);
  processor.putSamples(input.data(), static_cast<unsigned>(count));
  processor.flush();

  std::string pcm;
  // The floor of one frame keeps the buffer from being empty, which would end the loop at once.
  // Slowed speech gives more samples than went in, so the loop may need several passes.
  std::vector<soundtouch::SAMPLETYPE> output(std::max<std::size_t>(count, kSamplesPerFrame));
  while (const unsigned received = processor.receiveSamples(output.data(), static_cast<unsigned>(output.size()))) {
    for (unsigned i = 0; i < received; ++i) {
      // Processing can overshoot full scale: 1.0 becomes 32768, one more than int16_t holds, and
      // is held at 32767.
      const float scaled = std::clamp(output[i] * kSampleScale, -32768.0f, 32767.0f);
      const auto sample = static_cast<int16_t>(std::lrint(scaled));
      pcm.append(reinterpret_cast<const char*>(&sample), 2);
    }
  }
  return pcm;
}

}  // namespace qvamr

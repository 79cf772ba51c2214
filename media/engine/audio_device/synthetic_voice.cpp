/*
 * Generates repeatable voice-like audio and noise, and measures how well one recording matches
 * another. SyntheticVoice keeps its sample index and pitch phase between calls, so each fill or
 * take continues the waveform where the last one stopped. bestCorrelation slides the received
 * signal over the source, scoring lags with correlationAt, to find how late the source arrived.
 */
#include "media/engine/audio_device/synthetic_voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace mediaengine {
namespace {

constexpr double kVoiceRate = 8000.0;
constexpr double kBandLow = 300.0;
constexpr double kBandHigh = 3400.0;

// Resonance curve: 1 at the centre and 0.5 one width away, where d is 1.
double formantGain(double frequency, double centre, double width) {
  const double d = (frequency - centre) / width;
  return 1.0 / (1.0 + d * d);
}

}  // namespace

void SyntheticVoice::fill(int16_t* samples, int count) {
  for (int n = 0; n < count; ++n, ++index_) {
    const double t = static_cast<double>(index_) / kVoiceRate;
    const double pitch = 150.0 + 40.0 * std::sin(2.0 * std::numbers::pi * 0.7 * t);
    // The phase is summed step by step because the pitch glides; computing it from t would make it
    // jump. A step is at most about 0.15 radians (190 Hz), so one subtraction is enough to wrap
    // it.
    phase_ += 2.0 * std::numbers::pi * pitch / kVoiceRate;
    if (phase_ > 2.0 * std::numbers::pi) phase_ -= 2.0 * std::numbers::pi;
    const double f1 = 600.0 + 250.0 * std::sin(2.0 * std::numbers::pi * 1.3 * t);
    const double f2 = 1700.0 + 500.0 * std::sin(2.0 * std::numbers::pi * 0.9 * t + 1.0);
    double value = 0.0;
    // At a pitch of 150 Hz this adds harmonics 2 (300 Hz) to 22 (3300 Hz).
    for (int h = 1; h * pitch < kBandHigh; ++h) {
      const double frequency = h * pitch;
      if (frequency < kBandLow) continue;
      const double gain = formantGain(frequency, f1, 150.0) + 0.6 * formantGain(frequency, f2, 250.0);
      value += gain * std::sin(h * phase_);
    }
    // Syllables of about 4 per second, never fully silent.
    const double envelope = 0.55 + 0.45 * std::sin(2.0 * std::numbers::pi * 4.0 * t);
    samples[n] = static_cast<int16_t>(std::clamp(peak_ * 0.35 * envelope * value, -32768.0, 32767.0));
  }
}

std::vector<int16_t> SyntheticVoice::take(int count) {
  std::vector<int16_t> out(static_cast<size_t>(std::max(count, 0)));
  fill(out.data(), static_cast<int>(out.size()));
  return out;
}

std::vector<int16_t> whiteNoise(int count, double rms, uint32_t seed) {
  std::mt19937 generator(seed);
  std::normal_distribution<double> normal(0.0, rms);
  std::vector<int16_t> out(static_cast<size_t>(std::max(count, 0)));
  for (auto& sample : out) sample = static_cast<int16_t>(std::clamp(normal(generator), -32768.0, 32767.0));
  return out;
}

double rmsOf(const int16_t* samples, int count) {
  if (count <= 0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / count);
}

double correlationAt(const int16_t* a, const int16_t* b, int count, int lag) {
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (int i = 0; i < count; ++i) {
    const double x = a[i];
    const double y = b[i + lag];
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  // A silent side has no defined correlation; 0 avoids dividing by zero.
  if (aa <= 0.0 || bb <= 0.0) return 0.0;
  return ab / std::sqrt(aa * bb);
}

BestCorrelation bestCorrelation(const std::vector<int16_t>& source,
                                const std::vector<int16_t>& received, int maxLag) {
  BestCorrelation best;
  for (int lag = 0; lag <= maxLag; ++lag) {
    const int count = std::min<int>(static_cast<int>(source.size()),
                                    static_cast<int>(received.size()) - lag);
    if (count <= 0) break;
    const double value = correlationAt(source.data(), received.data(), count, lag);
    // Strictly greater, so the smallest lag wins a tie, and value 0 at lag 0 means that nothing
    // correlated positively.
    if (value > best.value) best = {value, lag};
  }
  return best;
}

}  // namespace mediaengine

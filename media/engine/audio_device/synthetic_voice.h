#pragma once

#include <cstdint>
#include <vector>

namespace mediaengine {

// A voice-like test signal at 8000 Hz: a gliding pitch whose harmonics inside the telephone band
// (300-3400 Hz) are shaped by two moving formants and a syllable envelope. Deterministic.
class SyntheticVoice {
 public:
  explicit SyntheticVoice(double peak = 8000.0) : peak_(peak) {}
  // The next count samples.
  void fill(int16_t* samples, int count);
  std::vector<int16_t> take(int count);

 private:
  double peak_;
  int64_t index_ = 0;
  double phase_ = 0.0;
};

// White noise with a fixed seed, standard deviation rms.
std::vector<int16_t> whiteNoise(int count, double rms, uint32_t seed = 1);

// Signal measures used by the engine's checks and tests.
double rmsOf(const int16_t* samples, int count);
// Normalised cross-correlation of a against b shifted by lag samples (b[i + lag] ~ a[i]).
double correlationAt(const int16_t* a, const int16_t* b, int count, int lag);
// The best correlation over lags 0..maxLag, and that lag.
struct BestCorrelation {
  double value = 0.0;
  int lag = 0;
};
BestCorrelation bestCorrelation(const std::vector<int16_t>& source,
                                const std::vector<int16_t>& received, int maxLag);

}  // namespace mediaengine

#pragma once

#include <cstdint>
#include <memory>

namespace mediaengine {

// The engine's noise-suppression component on its own: one 10 ms mono frame per call at the
// rate it was initialised with (160 samples at 16000 Hz). Policies 0-3, 3 the strongest.
class NoiseSuppressor {
 public:
  // Null when the processing library cannot give an instance.
  static std::unique_ptr<NoiseSuppressor> create();
  ~NoiseSuppressor();

  int init(int sampleRateHz);  // 0, or -1 for a rate the library refuses
  int setPolicy(int policy);   // 0, or -1 outside 0-3
  // Cleans one frame of in into out (in and out may be the same). The high band is not used:
  // the suppressor runs on one band. 0, or -1 before init or when the library fails.
  int process(const int16_t* in, const int16_t* inHigh, int16_t* out, int16_t* outHigh);
  int frameSamples() const { return frameSamples_; }

 private:
  struct Library;
  explicit NoiseSuppressor(std::unique_ptr<Library> library);
  std::unique_ptr<Library> library_;
  int sampleRateHz_ = 0;
  int frameSamples_ = 0;
};

}  // namespace mediaengine

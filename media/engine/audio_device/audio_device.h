#pragma once

#include <cstdint>

namespace mediaengine {

// The sound device as the voice engine sees it: 10 ms mono blocks of 80 samples at 8000 Hz, one
// recorded and one played per tick of the engine's audio thread.
class AudioDeviceModule {
 public:
  static constexpr int kBlockSamples = 80;
  virtual ~AudioDeviceModule() = default;
  virtual int init() = 0;
  virtual void terminate() = 0;
  virtual bool recordingInitialized() const = 0;
  virtual void record(int16_t* block) = 0;
  virtual void play(const int16_t* block) = 0;
};

}  // namespace mediaengine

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
  // The microphone side runs from startRecording to stopRecording: the engine starts it when a
  // channel begins to send and stops it when the last one stops, so that it tells whether a
  // call's audio is being captured.
  virtual int startRecording() = 0;
  virtual void stopRecording() = 0;
  virtual bool recordingInitialized() const = 0;
  virtual void record(int16_t* block) = 0;
  virtual void play(const int16_t* block) = 0;
};

}  // namespace mediaengine

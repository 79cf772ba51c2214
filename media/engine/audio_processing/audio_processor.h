#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "media/engine/interface/engine_types.h"

namespace mediaengine {

// The voice engine's audio processing at 8000 Hz, 10 ms blocks: noise suppression, echo control
// and gain control, each switched as the engine's audio-processing interface asks.
class AudioProcessor {
 public:
  AudioProcessor();
  ~AudioProcessor();

  int setNs(bool enable, NsModes mode);
  int setEc(bool enable, EcModes mode);
  int setAgc(bool enable, AgcModes mode);
  bool anyEnabled() const;
  // The far end's block as it goes to the loudspeaker.
  void processRender(int16_t* block);
  // The microphone's block; delayMs is how long the device holds sound between the two.
  void processCapture(int16_t* block, int delayMs);

 private:
  struct Library;
  mutable std::mutex lock_;
  std::unique_ptr<Library> library_;
  bool ns_ = false, ec_ = false, agc_ = false;
};

}  // namespace mediaengine

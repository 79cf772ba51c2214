#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/audio_queue.h"

// The voice-clip recorder: 8 kHz 16-bit mono sound from the microphone's input queue, encoded
// frame by frame by the core's voice-clip encoder (4.75 kbit/s AMR) straight into an AMR file.
// Start, stop and the level run on the owner's thread; the input handler on the queue's.
class ClipRecorder {
 public:
  // Creates and resets the core's encoder (discontinuous transmission off).
  ClipRecorder();
  // Stops, closes the file and frees the encoder.
  ~ClipRecorder();
  ClipRecorder(const ClipRecorder&) = delete;
  ClipRecorder& operator=(const ClipRecorder&) = delete;

  // A failing step is printed and ends the start there: the clip then has no file, or only its
  // header.
  void startRecord(const std::string& path);
  // Stops at once (buffers not yet handed over are dropped) and closes the file.
  void stopRecord();
  bool isRunning() const;
  // Peak power of the first channel in decibels; 0 without a queue or when the query fails.
  float peakPowerDb() const;

  // How a failure is printed: "Error: <operation> (<status>)".
  static std::string errorLine(const char* operation, int32_t status);

 private:
  void onInput(media::AudioInputQueue& queue, media::AudioQueueBuffer& buffer);
  void fail(const char* operation, int32_t status) const;

  std::shared_ptr<media::AudioInputQueue> queue_;
  std::vector<media::AudioQueueBuffer*> buffers_;
  std::vector<int> channels_{0};
  std::vector<media::AudioLevel> levels_{1};
  std::string fileName_;
  mutable std::mutex lock_;  // guards file_ and running_ between the owner and the handler
  std::FILE* file_ = nullptr;
  bool running_ = false;
};

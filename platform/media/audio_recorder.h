#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/audio_queue.h"

namespace media {

// What a recorder is asked to make.
struct RecorderSettings {
  std::uint32_t formatID = 0;  // only linear PCM ('lpcm') is recorded
  double sampleRate = 0;
  std::uint32_t channels = 0;
  int quality = 0;  // encoder quality 0 (minimum) to 127; linear PCM ignores it
};

// Records the microphone into a CAF file of 16-bit little-endian linear PCM. The sound comes
// from the microphone's input queue (AudioInputQueue: silence unless a test feeds it), captured
// as the clock runs; stop() closes the file with its data size written. Start, stop and the
// queries run on the owner's thread.
class AudioRecorder {
 public:
  // A recorder for that file, or null when the settings ask for anything but linear PCM of a
  // positive rate and one or two channels.
  static std::unique_ptr<AudioRecorder> withURL(std::string path, const RecorderSettings& settings);

  AudioRecorder(std::string path, const RecorderSettings& settings);
  ~AudioRecorder();
  AudioRecorder(const AudioRecorder&) = delete;
  AudioRecorder& operator=(const AudioRecorder&) = delete;

  // Creates (or empties) the file and writes its header; false when the file cannot be made.
  bool prepareToRecord();
  // Starts capturing (preparing first when needed); false when the file or the input queue
  // fails.
  bool record();
  // As record(), but the file takes no more than `seconds` of sound: then the recording ends by
  // itself (isRecording() turns false) and stop() only closes the file.
  bool recordForDuration(double seconds);
  // Stops at once and closes the file. Nothing when not recording.
  void stop();
  bool isRecording() const;
  // Seconds of sound written so far.
  double currentTime() const;
  const std::string& path() const { return path_; }

 private:
  void onInput(AudioInputQueue& input, AudioQueueBuffer& buffer);
  void closeFile();

  std::string path_;
  RecorderSettings settings_;
  std::shared_ptr<AudioInputQueue> queue_;
  mutable std::mutex lock_;  // guards what follows between the owner and the input handler
  std::FILE* file_ = nullptr;
  std::uint64_t dataBytes_ = 0;
  std::uint64_t maxBytes_ = 0;  // 0: no limit
  bool started_ = false;
  bool recording_ = false;
};

}  // namespace media

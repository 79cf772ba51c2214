/*
 * Stands in for sound hardware: record builds each microphone block from the chosen source and
 * mixes in echo, while play feeds the echo line and, if asked, keeps what it was given. The two
 * meet in echoLine_, so echo heard by record comes from earlier play calls. One mutex guards all
 * state, and the getters return copies taken under it. Starting and stopping recording only
 * changes a flag that is reported back; record does not consult it.
 */
#include "media/engine/audio_device/file_audio_device.h"

#include <algorithm>

namespace mediaengine {

void FileAudioDevice::setSource(Source source, std::vector<int16_t> samples) {
  std::lock_guard guard(lock_);
  source_ = source;
  memory_ = std::move(samples);
  memoryAt_ = 0;
}

void FileAudioDevice::setEcho(Echo echo) {
  std::lock_guard guard(lock_);
  echo_ = echo;
  // Eight samples per ms: a delay of 100 ms gives 800 zeros, so a played block reaches the front
  // after nine further plays. Setting the echo again discards sound still in the line.
  echoLine_.assign(static_cast<size_t>(std::max(echo.delayMs, 0)) * 8, 0);
}

void FileAudioDevice::keepPlayout(bool keep) {
  std::lock_guard guard(lock_);
  keepPlayout_ = keep;
}

std::vector<int16_t> FileAudioDevice::recorded() const {
  std::lock_guard guard(lock_);
  return recorded_;
}

std::vector<int16_t> FileAudioDevice::played() const {
  std::lock_guard guard(lock_);
  return played_;
}

int FileAudioDevice::init() {
  std::lock_guard guard(lock_);
  initialized_ = true;
  return 0;
}

void FileAudioDevice::terminate() {
  std::lock_guard guard(lock_);
  initialized_ = false;
  // A later init does not resume recording; startRecording must be called again.
  recording_ = false;
}

int FileAudioDevice::startRecording() {
  std::lock_guard guard(lock_);
  if (!initialized_) return -1;
  recording_ = true;
  return 0;
}

void FileAudioDevice::stopRecording() {
  std::lock_guard guard(lock_);
  recording_ = false;
}

bool FileAudioDevice::recordingInitialized() const {
  std::lock_guard guard(lock_);
  return recording_;
}

void FileAudioDevice::record(int16_t* block) {
  std::lock_guard guard(lock_);
  switch (source_) {
    case Source::kSilence:
      std::fill(block, block + kBlockSamples, int16_t{0});
      break;
    case Source::kVoice:
      voice_.fill(block, kBlockSamples);
      break;
    case Source::kMemory:
      for (int i = 0; i < kBlockSamples; ++i)
        block[i] = memoryAt_ < memory_.size() ? memory_[memoryAt_++] : int16_t{0};
      break;
  }
  if (echo_.gain > 0.0 && !echoLine_.empty()) {
    for (int i = 0; i < kBlockSamples; ++i) {
      const double mixed = block[i] + echo_.gain * echoLine_[static_cast<size_t>(i)];
      // With gain 0.5, 30000 plus an echo sample of 20000 makes 40000, held at 32767 because it
      // would not fit in 16 bits.
      block[i] = static_cast<int16_t>(std::clamp(mixed, -32768.0, 32767.0));
    }
  }
  // Stored after mixing, so recorded() includes the echo.
  recorded_.insert(recorded_.end(), block, block + kBlockSamples);
}

void FileAudioDevice::play(const int16_t* block) {
  std::lock_guard guard(lock_);
  if (!echoLine_.empty()) {
    // The line holds the last delay's worth of playout; the oldest block comes back next.
    echoLine_.erase(echoLine_.begin(), echoLine_.begin() + std::min<size_t>(kBlockSamples, echoLine_.size()));
    echoLine_.insert(echoLine_.end(), block, block + kBlockSamples);
  }
  if (keepPlayout_) played_.insert(played_.end(), block, block + kBlockSamples);
}

}  // namespace mediaengine

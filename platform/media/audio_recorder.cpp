/*
 * Records 16-bit PCM into a CAF file. record() writes the header if no file is open yet, then
 * starts an input queue whose buffers come to onInput(), which appends them to the file and
 * enqueues them again. stop() shuts the queue down before closeFile() writes the final data size
 * into the header. started_ lasts from record() to stop(), while recording_ ends earlier once a
 * requested duration is reached.
 */
#include "platform/media/audio_recorder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/media/caf_file.h"

namespace media {
namespace {

constexpr int kRecorderBuffers = 3;
constexpr double kRecorderBufferSeconds = 0.1;
constexpr std::uint32_t kRecorderSampleBits = 16;

}  // namespace

std::unique_ptr<AudioRecorder> AudioRecorder::withURL(std::string path, const RecorderSettings& settings) {
  // Written as a negation so that a NaN sample rate is refused too.
  if (settings.formatID != caf::kLinearPcm || !(settings.sampleRate > 0) || settings.channels == 0 ||
      settings.channels > 2 || path.empty()) {
    return nullptr;
  }
  return std::make_unique<AudioRecorder>(std::move(path), settings);
}

AudioRecorder::AudioRecorder(std::string path, const RecorderSettings& settings)
    : path_(std::move(path)), settings_(settings) {}

AudioRecorder::~AudioRecorder() {
  stop();
  // stop() returns early if recording never started, so a file opened by prepareToRecord() alone
  // is closed here.
  std::lock_guard lock(lock_);
  closeFile();
}

bool AudioRecorder::prepareToRecord() {
  std::lock_guard lock(lock_);
  if (started_) return true;
  closeFile();
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) return false;
  const std::uint32_t frameBytes = settings_.channels * 2;
  const std::string head = caf::header({settings_.sampleRate, caf::kLinearPcm, caf::kLittleEndianFlag, frameBytes, 1,
                                        settings_.channels, kRecorderSampleBits});
  dataBytes_ = 0;
  return std::fwrite(head.data(), 1, head.size(), file_) == head.size();
}

bool AudioRecorder::recordForDuration(double seconds) {
  if (!record()) return false;
  std::lock_guard lock(lock_);
  const auto frames = static_cast<std::uint64_t>(seconds * settings_.sampleRate);
  // 0.25 seconds at 8000 Hz mono are 2000 frames, or 4000 bytes. At least one frame is kept
  // because a maxBytes_ of 0 means no limit.
  maxBytes_ = std::max<std::uint64_t>(1, frames) * settings_.channels * 2;
  return true;
}

bool AudioRecorder::record() {
  {
    std::lock_guard lock(lock_);
    if (started_) return true;
    maxBytes_ = 0;
  }
  bool prepared = false;
  {
    std::lock_guard lock(lock_);
    prepared = file_ != nullptr;
  }
  if (!prepared && !prepareToRecord()) return false;
  const auto format = AudioStreamFormat::pcm16(settings_.sampleRate, settings_.channels);
  std::shared_ptr<AudioInputQueue> queue;
  if (AudioInputQueue::newInput(
          format, [this](AudioInputQueue& input, AudioQueueBuffer& buffer) { onInput(input, buffer); }, queue) != kAudioQueueOk) {
    return false;
  }
  // Rounding up before multiplying keeps whole frames: at 11025 Hz, 1102.5 becomes 1103 frames, or
  // 2206 bytes in mono.
  const auto bytes =
      static_cast<std::uint32_t>(std::ceil(kRecorderBufferSeconds * format.sampleRate) * format.bytesPerFrame);
  for (int i = 0; i < kRecorderBuffers; ++i) {
    AudioQueueBuffer* buffer = nullptr;
    if (queue->allocateBuffer(bytes, buffer) != kAudioQueueOk || queue->enqueueBuffer(buffer) != kAudioQueueOk) {
      return false;
    }
  }
  {
    std::lock_guard lock(lock_);
    // Set before the queue starts, since onInput() discards sound while recording_ is false.
    recording_ = true;
    started_ = true;
  }
  if (queue->start() != kAudioQueueOk) {
    std::lock_guard lock(lock_);
    recording_ = false;
    started_ = false;
    return false;
  }
  queue_ = std::move(queue);
  return true;
}

void AudioRecorder::onInput(AudioInputQueue& input, AudioQueueBuffer& buffer) {
  {
    std::lock_guard lock(lock_);
    if (recording_ && file_) {
      std::uint64_t bytes = buffer.audioDataByteSize;
      if (maxBytes_ > 0) bytes = std::min(bytes, maxBytes_ - dataBytes_);
      // The samples are host-order 16-bit, which is little-endian on every machine we run on.
      dataBytes_ += std::fwrite(buffer.audioData.data(), 1, static_cast<std::size_t>(bytes), file_);
      // Reaching the limit only ends the writing; the queue runs on and the file stays open until
      // stop().
      if (maxBytes_ > 0 && dataBytes_ >= maxBytes_) recording_ = false;
    }
  }
  // The buffer goes back even if nothing was written; otherwise the queue would soon have none
  // left to fill.
  input.enqueueBuffer(&buffer);
}

void AudioRecorder::stop() {
  {
    std::lock_guard lock(lock_);
    if (!started_) return;
    started_ = false;
    recording_ = false;
  }
  if (queue_) {
    // Called without lock_, because the queue waits here for a running onInput(), which needs that
    // lock. Afterwards no handler can use the recorder pointer it captured.
    queue_->stop();
    queue_->dispose();
    queue_.reset();
  }
  std::lock_guard lock(lock_);
  closeFile();
}

// Callers hold lock_. A second call does nothing, as file_ is null by then.
void AudioRecorder::closeFile() {
  if (!file_) return;
  // The data chunk's size counts its edit-count field too.
  const std::uint64_t size = dataBytes_ + 4;
  if (std::fseek(file_, static_cast<long>(caf::dataSizeOffset()), SEEK_SET) == 0) {
    unsigned char field[8];
    // The size is stored highest byte first: 1600 bytes of sound give 1604, or 0x644, so the field
    // ends in 06 44.
    for (int i = 0; i < 8; ++i) field[i] = static_cast<unsigned char>((size >> (56 - 8 * i)) & 0xff);
    std::fwrite(field, 1, sizeof field, file_);
  }
  std::fclose(file_);
  file_ = nullptr;
}

bool AudioRecorder::isRecording() const {
  std::lock_guard lock(lock_);
  return recording_;
}

double AudioRecorder::currentTime() const {
  std::lock_guard lock(lock_);
  // Counts what reached the file: 1600 bytes of 8000 Hz mono are 0.1 seconds. The value outlasts
  // stop(), until a new file is prepared.
  return static_cast<double>(dataBytes_) / (settings_.channels * 2) / settings_.sampleRate;
}

}  // namespace media

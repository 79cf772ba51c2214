#include "platform/media/audio_output_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/base/dispatch.h"

namespace media {
namespace {

std::mutex outputTestSideLock;
std::vector<std::string> played;  // the record of the queues made since the last clear
std::size_t firstRecorded = 0;    // the number of the first of those queues
AudioQueueFailures outputFailures;

int32_t injectedOutputFailure(const std::string& operation) { return outputFailures.take(operation); }

std::size_t newRecord() {
  std::lock_guard lock(outputTestSideLock);
  played.emplace_back();
  return firstRecorded + played.size() - 1;
}

// What the loudspeaker gives out for these samples at this volume.
void record(std::size_t entry, const uint8_t* bytes, std::size_t size, float volume) {
  std::string out(size - size % 2, '\0');
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    int16_t sample = 0;
    std::memcpy(&sample, bytes + i, 2);
    const long scaled = std::lround(static_cast<double>(sample) * volume);
    sample = static_cast<int16_t>(std::clamp<long>(scaled, INT16_MIN, INT16_MAX));
    std::memcpy(out.data() + i, &sample, 2);
  }
  std::lock_guard lock(outputTestSideLock);
  if (entry >= firstRecorded && entry - firstRecorded < played.size()) played[entry - firstRecorded] += out;
}

}  // namespace

int32_t AudioOutputQueue::newOutput(const AudioStreamFormat& format, OutputHandler handler,
                                    std::shared_ptr<AudioOutputQueue>& queue) {
  if (const int32_t status = injectedOutputFailure("new")) return status;
  if (!isPackedPcm16(format) || !handler) return kAudioQueueInvalidParameter;
  queue = std::make_shared<AudioOutputQueue>(format, std::move(handler));
  return kAudioQueueOk;
}

AudioOutputQueue::AudioOutputQueue(const AudioStreamFormat& format, OutputHandler handler)
    : format_(format), handler_(std::move(handler)), queue_(dispatch::Queue::serial("audio output")), record_(newRecord()) {}

AudioOutputQueue::~AudioOutputQueue() { dispose(); }

int32_t AudioOutputQueue::allocateBuffer(uint32_t bytes, AudioQueueBuffer*& buffer) {
  if (const int32_t status = injectedOutputFailure("allocate")) return status;
  std::lock_guard lock(lock_);
  if (disposed_) return kAudioQueueDisposed;
  if (bytes < format_.bytesPerFrame) return kAudioQueueInvalidParameter;
  buffer = buffers_.allocate(bytes);
  return kAudioQueueOk;
}

int32_t AudioOutputQueue::enqueueBuffer(AudioQueueBuffer* buffer) {
  if (const int32_t status = injectedOutputFailure("enqueue")) return status;
  {
    std::lock_guard lock(lock_);
    if (disposed_) return kAudioQueueDisposed;
    // Nothing to play is refused, as the platform refuses it.
    if (!buffer || buffer->audioDataByteSize == 0 || buffer->audioDataByteSize > buffer->audioData.size() ||
        !buffers_.enqueue(buffer)) {
      return kAudioQueueInvalidBuffer;
    }
  }
  scheduleNext();
  return kAudioQueueOk;
}

int32_t AudioOutputQueue::setVolume(float volume) {
  if (!(volume >= 0 && volume <= 1)) return kAudioQueueInvalidParameter;
  std::lock_guard lock(lock_);
  volume_ = volume;
  return kAudioQueueOk;
}

float AudioOutputQueue::volume() const {
  std::lock_guard lock(lock_);
  return volume_;
}

int32_t AudioOutputQueue::start() {
  if (const int32_t status = injectedOutputFailure("start")) return status;
  {
    std::lock_guard lock(lock_);
    if (disposed_) return kAudioQueueDisposed;
    running_ = true;
  }
  scheduleNext();
  return kAudioQueueOk;
}

void AudioOutputQueue::halt(bool dropQueued) {
  std::lock_guard lock(lock_);
  running_ = false;
  playing_ = false;
  ++generation_;
  if (dropQueued) buffers_.dropQueued();
}

int32_t AudioOutputQueue::pause() {
  halt(false);
  return kAudioQueueOk;
}

int32_t AudioOutputQueue::stop() {
  const int32_t status = injectedOutputFailure("stop");
  if (status != kAudioQueueOk) return status;
  halt(true);
  // A handler running on the queue's thread finishes before the stop returns.
  std::lock_guard waitForHandler(handlerLock_);
  return kAudioQueueOk;
}

int32_t AudioOutputQueue::dispose() {
  halt(true);
  std::lock_guard waitForHandler(handlerLock_);
  std::lock_guard lock(lock_);
  disposed_ = true;
  buffers_.clear();
  return kAudioQueueOk;
}

bool AudioOutputQueue::isRunning() const {
  std::lock_guard lock(lock_);
  return running_;
}

// The head buffer is done once its own duration of sound has played.
void AudioOutputQueue::scheduleNext() {
  uint64_t generation = 0;
  double seconds = 0;
  {
    std::lock_guard lock(lock_);
    if (!running_ || playing_ || buffers_.empty()) return;
    playing_ = true;
    generation = generation_;
    seconds = static_cast<double>(buffers_.next()->audioDataByteSize / format_.bytesPerFrame) / format_.sampleRate;
  }
  queue_->after(seconds, [weak = weak_from_this(), generation] {
    if (const auto self = weak.lock()) self->finishPlaying(generation);
  });
}

void AudioOutputQueue::finishPlaying(uint64_t generation) {
  std::lock_guard handlerRuns(handlerLock_);
  AudioQueueBuffer* buffer = nullptr;
  {
    std::lock_guard lock(lock_);
    if (!running_ || generation != generation_) return;
    buffer = buffers_.takeNext();
    if (!buffer) return;
    playing_ = false;
    record(record_, buffer->audioData.data(), buffer->audioDataByteSize, volume_);
  }
  handler_(*this, *buffer);
  scheduleNext();
}

std::vector<std::string> AudioOutputQueue::playedForTest() {
  std::lock_guard lock(outputTestSideLock);
  return played;
}

void AudioOutputQueue::clearPlayedForTest() {
  std::lock_guard lock(outputTestSideLock);
  firstRecorded += played.size();
  played.clear();
}

void AudioOutputQueue::failNextForTest(std::string operation, int32_t status) {
  outputFailures.failNext(std::move(operation), status);
}

}  // namespace media

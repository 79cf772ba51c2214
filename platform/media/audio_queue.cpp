/*
 * Simulates capturing sound in timed steps. After start(), scheduleFill() posts a delayed task,
 * and fillNext() fills the oldest waiting buffer, measures its levels, gives it to the handler and
 * schedules the next step. lock_ guards the queue's state, while handlerLock_ spans a whole fill
 * so that stop() can wait for it; where both are held, handlerLock_ is taken first. A generation
 * number tells a fill scheduled before a stop from a current one. The PCM source and the requested
 * failures are shared by the whole process.
 */
#include "platform/media/audio_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/base/dispatch.h"

namespace media {
namespace {

constexpr float kSilenceDb = -160;
constexpr uint32_t kSampleBits = 16;

std::mutex testSideLock;
PcmSource microphone;
AudioQueueFailures failures;

int32_t injectedFailure(const std::string& operation) { return failures.take(operation); }

void capture(int16_t* samples, std::size_t count) {
  PcmSource source;
  {
    std::lock_guard lock(testSideLock);
    // The source is copied so that it runs without testSideLock, and may itself replace the
    // microphone's source.
    source = microphone;
  }
  if (source) {
    source(samples, count);
  } else {
    std::fill(samples, samples + count, int16_t{0});
  }
}

float decibels(double fraction) {
  // The logarithm of 0 is minus infinity, so silence gets the floor directly. Half of full scale,
  // 0.5, gives about -6 dB.
  return fraction > 0 ? std::max(kSilenceDb, static_cast<float>(20 * std::log10(fraction))) : kSilenceDb;
}

std::vector<AudioLevel> measure(const int16_t* samples, std::size_t count, uint32_t channels) {
  std::vector<AudioLevel> levels(channels);
  for (uint32_t channel = 0; channel < channels; ++channel) {
    double peak = 0;
    double energy = 0;
    std::size_t n = 0;
    // Samples are interleaved, so with two channels the second one is read at 1, 3, 5 and so on. A
    // sample of -32768 counts as exactly 1.0, which is 0 dB.
    for (std::size_t i = channel; i < count; i += channels, ++n) {
      const double value = std::abs(static_cast<double>(samples[i])) / 32768.0;
      peak = std::max(peak, value);
      energy += value * value;
    }
    levels[channel].peakPower = decibels(peak);
    levels[channel].averagePower = decibels(n ? std::sqrt(energy / static_cast<double>(n)) : 0);
  }
  return levels;
}

}  // namespace

bool isPackedPcm16(const AudioStreamFormat& format) {
  return format.sampleRate > 0 && format.bitsPerChannel == kSampleBits && format.channelsPerFrame > 0 &&
         format.bytesPerFrame == format.channelsPerFrame * 2;
}

AudioQueueBuffer* AudioQueueBuffers::allocate(uint32_t bytes) {
  auto made = std::make_unique<AudioQueueBuffer>();
  made->audioData.assign(bytes, 0);
  // Each buffer has its own heap allocation, so pointers already handed out stay valid as owned_
  // grows, until clear() frees the buffers.
  owned_.push_back(std::move(made));
  return owned_.back().get();
}

bool AudioQueueBuffers::enqueue(AudioQueueBuffer* buffer) {
  // Only addresses are compared, so a null or foreign pointer is refused without being read.
  const bool ours = std::any_of(owned_.begin(), owned_.end(), [&](const auto& held) { return held.get() == buffer; });
  if (!ours || std::find(queued_.begin(), queued_.end(), buffer) != queued_.end()) return false;
  queued_.push_back(buffer);
  return true;
}

const AudioQueueBuffer* AudioQueueBuffers::next() const {
  if (!queued_.empty()) return queued_.front();
  return owned_.empty() ? nullptr : owned_.front().get();
}

AudioQueueBuffer* AudioQueueBuffers::takeNext() {
  if (queued_.empty()) return nullptr;
  AudioQueueBuffer* buffer = queued_.front();
  queued_.erase(queued_.begin());
  return buffer;
}

void AudioQueueBuffers::clear() {
  queued_.clear();
  owned_.clear();
}

void AudioQueueFailures::failNext(std::string operation, int32_t status) {
  std::lock_guard lock(lock_);
  // A second request for the same operation replaces the first if that one has not been taken yet.
  failures_[std::move(operation)] = status;
}

int32_t AudioQueueFailures::take(const std::string& operation) {
  std::lock_guard lock(lock_);
  const auto found = failures_.find(operation);
  if (found == failures_.end()) return kAudioQueueOk;
  const int32_t status = found->second;
  failures_.erase(found);
  return status;
}

void AudioQueueFailures::clear() {
  std::lock_guard lock(lock_);
  failures_.clear();
}

int32_t AudioInputQueue::newInput(const AudioStreamFormat& format, InputHandler handler,
                                  std::shared_ptr<AudioInputQueue>& queue) {
  if (const int32_t status = injectedFailure("new")) return status;
  if (!isPackedPcm16(format) || !handler) return kAudioQueueInvalidParameter;
  queue = std::make_shared<AudioInputQueue>(format, std::move(handler));
  return kAudioQueueOk;
}

AudioInputQueue::AudioInputQueue(const AudioStreamFormat& format, InputHandler handler)
    : format_(format),
      handler_(std::move(handler)),
      queue_(dispatch::Queue::serial("audio input")),
      levels_(format.channelsPerFrame) {}

AudioInputQueue::~AudioInputQueue() { dispose(); }

int32_t AudioInputQueue::allocateBuffer(uint32_t bytes, AudioQueueBuffer*& buffer) {
  if (const int32_t status = injectedFailure("allocate")) return status;
  std::lock_guard lock(lock_);
  if (disposed_) return kAudioQueueDisposed;
  // A buffer must hold at least one frame; a smaller one would count as 0 frames in scheduleFill()
  // and make the fills repeat without delay.
  if (bytes < format_.bytesPerFrame) return kAudioQueueInvalidParameter;
  buffer = buffers_.allocate(bytes);
  return kAudioQueueOk;
}

int32_t AudioInputQueue::enqueueBuffer(AudioQueueBuffer* buffer) {
  if (const int32_t status = injectedFailure("enqueue")) return status;
  std::lock_guard lock(lock_);
  if (disposed_) return kAudioQueueDisposed;
  return buffers_.enqueue(buffer) ? kAudioQueueOk : kAudioQueueInvalidBuffer;
}

int32_t AudioInputQueue::setVolume(float volume) {
  std::lock_guard lock(lock_);
  volume_ = volume;
  return kAudioQueueOk;
}

int32_t AudioInputQueue::flush() { return kAudioQueueOk; }

int32_t AudioInputQueue::start() {
  if (const int32_t status = injectedFailure("start")) return status;
  {
    std::lock_guard lock(lock_);
    if (disposed_) return kAudioQueueDisposed;
    // A second start must not schedule another fill, or two chains of fills would run side by
    // side.
    if (running_) return kAudioQueueOk;
    running_ = true;
  }
  scheduleFill();
  return kAudioQueueOk;
}

// Halts the queue even when a failure was requested for "stop"; that status is only returned at
// the end. lock_ is released before the wait, because a running fill holds handlerLock_ and may
// still need lock_. As handlerLock_ is recursive, the handler itself can call this without
// blocking on its own thread.
int32_t AudioInputQueue::stop() {
  const int32_t status = injectedFailure("stop");
  {
    std::lock_guard lock(lock_);
    running_ = false;
    ++generation_;
    buffers_.dropQueued();
  }
  // A handler running on the queue's thread finishes before the stop returns.
  std::lock_guard waitForHandler(handlerLock_);
  return status;
}

int32_t AudioInputQueue::dispose() {
  // This also uses up a failure requested for "stop", and its status is dropped.
  stop();
  std::lock_guard waitForHandler(handlerLock_);
  std::lock_guard lock(lock_);
  disposed_ = true;
  buffers_.clear();
  return kAudioQueueOk;
}

int32_t AudioInputQueue::enableLevelMetering(bool on) {
  std::lock_guard lock(lock_);
  metering_ = on;
  return kAudioQueueOk;
}

int32_t AudioInputQueue::currentLevelMeterDB(std::vector<AudioLevel>& levels) const {
  std::lock_guard lock(lock_);
  if (!metering_) return kAudioQueueMeteringOff;
  levels = levels_;
  return kAudioQueueOk;
}

// The next buffer is due once its own duration of sound has been captured.
void AudioInputQueue::scheduleFill() {
  uint64_t generation = 0;
  double seconds = 0;
  {
    std::lock_guard lock(lock_);
    if (!running_) return;
    generation = generation_;
    const AudioQueueBuffer* next = buffers_.next();
    const std::size_t bytes = next ? next->audioData.size() : format_.bytesPerFrame;
    // The division gives whole frames: 8820 bytes of 2-byte frames at 44100 Hz are 4410 frames, or
    // 0.1 seconds. While no buffer waits, the first allocated one sets the pace, so the clock
    // keeps ticking until one is enqueued.
    seconds = static_cast<double>(bytes / format_.bytesPerFrame) / format_.sampleRate;
  }
  queue_->after(seconds, [weak = weak_from_this(), generation] {
    if (const auto self = weak.lock()) self->fillNext(generation);
  });
}

void AudioInputQueue::fillNext(uint64_t generation) {
  std::lock_guard handlerRuns(handlerLock_);
  AudioQueueBuffer* buffer = nullptr;
  {
    std::lock_guard lock(lock_);
    // If a stop raises the generation from 0 to 1 and a start follows, the old task still carries
    // 0 and ends here, leaving the new chain alone.
    if (!running_ || generation != generation_) return;
    buffer = buffers_.takeNext();
    if (buffer) {
      const std::size_t count = buffer->audioData.size() / 2;
      std::vector<int16_t> samples(count);
      // The source runs with lock_ held, so it must not call methods of this queue that take that
      // lock.
      capture(samples.data(), count);
      std::memcpy(buffer->audioData.data(), samples.data(), count * 2);
      buffer->audioDataByteSize = static_cast<uint32_t>(count * 2);
      // Levels are measured even with metering off, so switching it on gives the last filled
      // buffer's levels at once.
      levels_ = measure(samples.data(), count, format_.channelsPerFrame);
    }
  }
  // lock_ is free here, so the handler can enqueue the buffer again.
  if (buffer) handler_(*this, *buffer);
  scheduleFill();
}

void AudioInputQueue::setSourceForTest(PcmSource source) {
  std::lock_guard lock(testSideLock);
  microphone = std::move(source);
}

void AudioInputQueue::failNextForTest(std::string operation, int32_t status) {
  failures.failNext(std::move(operation), status);
}

void AudioInputQueue::resetForTest() {
  {
    std::lock_guard lock(testSideLock);
    microphone = nullptr;
  }
  failures.clear();
}

}  // namespace media

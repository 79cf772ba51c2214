#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dispatch {
class Queue;
}

namespace media {

// Linear PCM as an audio queue takes it.
struct AudioStreamFormat {
  double sampleRate = 0;
  uint32_t formatFlags = 0;
  uint32_t bitsPerChannel = 0;
  uint32_t channelsPerFrame = 0;
  uint32_t framesPerPacket = 0;
  uint32_t bytesPerFrame = 0;
  uint32_t bytesPerPacket = 0;

  // Packed signed 16-bit samples, one frame a packet.
  static AudioStreamFormat pcm16(double sampleRate, uint32_t channels) {
    return {sampleRate, kPackedSignedInteger, 16, channels, 1, channels * 2, channels * 2};
  }
  static constexpr uint32_t kPackedSignedInteger = 12;
};

// Statuses of the audio queue operations: 0 or a four-character code.
inline constexpr int32_t kAudioQueueOk = 0;
inline constexpr int32_t kAudioQueueInvalidParameter = -50;
inline constexpr int32_t kAudioQueueInvalidBuffer = -66687;
inline constexpr int32_t kAudioQueueDisposed = -66686;
inline constexpr int32_t kAudioQueueMeteringOff = 0x21656e61;  // "!ena"

struct AudioQueueBuffer {
  std::vector<uint8_t> audioData;  // its capacity is the buffer's size
  uint32_t audioDataByteSize = 0;
};

// Level of one channel, in decibels (full scale 0; silence -160).
struct AudioLevel {
  float averagePower = -160;
  float peakPower = -160;
};

// Fills capture buffers: `count` samples (interleaved when several channels) at a time.
using PcmSource = std::function<void(int16_t* samples, std::size_t count)>;

// Whether the format is packed signed 16-bit linear PCM, the only kind the queues take.
bool isPackedPcm16(const AudioStreamFormat& format);

// The buffers an audio queue allocated, and those waiting in it in order. Only the queue's own
// buffers can wait, each once. The queue's lock guards it.
class AudioQueueBuffers {
 public:
  // A new zeroed buffer of `bytes`.
  AudioQueueBuffer* allocate(uint32_t bytes);
  // False for a buffer of another queue or one already waiting.
  bool enqueue(AudioQueueBuffer* buffer);
  bool empty() const { return queued_.empty(); }
  // The next waiting buffer, or the first allocated while none waits; null without buffers.
  const AudioQueueBuffer* next() const;
  AudioQueueBuffer* takeNext();
  void dropQueued() { queued_.clear(); }
  void clear();

 private:
  std::vector<std::unique_ptr<AudioQueueBuffer>> owned_;
  std::vector<AudioQueueBuffer*> queued_;
};

// The statuses a test asks an audio queue's next operations to answer.
class AudioQueueFailures {
 public:
  void failNext(std::string operation, int32_t status);
  // The status asked for `operation`, once; kAudioQueueOk otherwise.
  int32_t take(const std::string& operation);
  void clear();

 private:
  std::mutex lock_;
  std::map<std::string, int32_t> failures_;
};

// The microphone's input queue. Buffers the owner enqueued are filled one after the other, each
// taking its own duration on the clock, and handed to the input handler on the queue's serial
// queue (on the test thread when dispatch runs by hand). The sound comes from the process's PCM
// source: silence unless a test sets one.
class AudioInputQueue : public std::enable_shared_from_this<AudioInputQueue> {
 public:
  using InputHandler = std::function<void(AudioInputQueue& queue, AudioQueueBuffer& buffer)>;

  // A new queue (16-bit linear PCM only), or the failure's status.
  static int32_t newInput(const AudioStreamFormat& format, InputHandler handler,
                          std::shared_ptr<AudioInputQueue>& queue);
  explicit AudioInputQueue(const AudioStreamFormat& format, InputHandler handler);
  ~AudioInputQueue();
  AudioInputQueue(const AudioInputQueue&) = delete;
  AudioInputQueue& operator=(const AudioInputQueue&) = delete;

  int32_t allocateBuffer(uint32_t bytes, AudioQueueBuffer*& buffer);
  int32_t enqueueBuffer(AudioQueueBuffer* buffer);
  int32_t setVolume(float volume);
  int32_t flush();
  int32_t start();
  // Stops at once: buffers still queued are dropped, and no handler runs after it returns.
  int32_t stop();
  int32_t dispose();
  int32_t enableLevelMetering(bool on);
  // The level of each channel of the last filled buffer.
  int32_t currentLevelMeterDB(std::vector<AudioLevel>& levels) const;
  const AudioStreamFormat& format() const { return format_; }

  // --- test side -------------------------------------------------------------------------
  // The microphone's sound from now on; empty gives silence.
  static void setSourceForTest(PcmSource source);
  // The next call of the named operation ("new", "allocate", "enqueue", "start", "stop") answers
  // `status` and does nothing.
  static void failNextForTest(std::string operation, int32_t status);
  static void resetForTest();

 private:
  void scheduleFill();
  void fillNext(uint64_t generation);

  const AudioStreamFormat format_;
  const InputHandler handler_;
  const std::shared_ptr<dispatch::Queue> queue_;

  mutable std::mutex lock_;  // guards what follows
  AudioQueueBuffers buffers_;
  std::vector<AudioLevel> levels_;
  bool running_ = false;
  bool disposed_ = false;
  bool metering_ = false;
  uint64_t generation_ = 0;  // a stop makes the fills already scheduled stale
  float volume_ = 1;

  std::recursive_mutex handlerLock_;  // held while the handler runs; a stop waits on it
};

}  // namespace media

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/audio_queue.h"

namespace dispatch {
class Queue;
}

namespace media {

// The loudspeaker's output queue. While it runs, the buffers the owner enqueued play one after
// the other, each taking its own duration on the clock; once a buffer has played, the output
// handler gets it back on the queue's serial queue (on the test thread when dispatch runs by
// hand) to fill and enqueue it again. Nothing reaches a sound card: what plays goes to the
// process's output record, scaled by the queue's volume.
class AudioOutputQueue : public std::enable_shared_from_this<AudioOutputQueue> {
 public:
  using OutputHandler = std::function<void(AudioOutputQueue& queue, AudioQueueBuffer& buffer)>;

  // A new queue (16-bit linear PCM only), or the failure's status.
  static int32_t newOutput(const AudioStreamFormat& format, OutputHandler handler,
                           std::shared_ptr<AudioOutputQueue>& queue);
  AudioOutputQueue(const AudioStreamFormat& format, OutputHandler handler);
  ~AudioOutputQueue();
  AudioOutputQueue(const AudioOutputQueue&) = delete;
  AudioOutputQueue& operator=(const AudioOutputQueue&) = delete;

  int32_t allocateBuffer(uint32_t bytes, AudioQueueBuffer*& buffer);
  // Queues a filled buffer (audioDataByteSize bytes of it play); an empty one is refused.
  int32_t enqueueBuffer(AudioQueueBuffer* buffer);
  // The volume parameter, 0 to 1.
  int32_t setVolume(float volume);
  float volume() const;
  int32_t start();
  // Playing halts where it is; start() goes on from there.
  int32_t pause();
  // Stops at once: queued buffers are dropped, and no handler runs after it returns.
  int32_t stop();
  int32_t dispose();
  bool isRunning() const;
  const AudioStreamFormat& format() const { return format_; }

  // --- test side -------------------------------------------------------------------------
  // The PCM bytes played by each output queue made since the last clear, one entry per queue
  // in the order they were made.
  static std::vector<std::string> playedForTest();
  static void clearPlayedForTest();
  // The next call of the named operation ("new", "allocate", "enqueue", "start", "stop")
  // answers `status` and does nothing.
  static void failNextForTest(std::string operation, int32_t status);

 private:
  // Stops playing; the waiting buffers stay unless dropped.
  void halt(bool dropQueued);
  void scheduleNext();
  void finishPlaying(uint64_t generation);

  const AudioStreamFormat format_;
  const OutputHandler handler_;
  const std::shared_ptr<dispatch::Queue> queue_;
  const std::size_t record_;  // this queue's number in the output record

  mutable std::mutex lock_;  // guards what follows
  AudioQueueBuffers buffers_;
  bool running_ = false;
  bool playing_ = false;  // a buffer's play is scheduled
  bool disposed_ = false;
  uint64_t generation_ = 0;  // a pause or stop makes the play already scheduled stale
  float volume_ = 1;

  std::recursive_mutex handlerLock_;  // held while the handler runs; a stop waits on it
};

}  // namespace media

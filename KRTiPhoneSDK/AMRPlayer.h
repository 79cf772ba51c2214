#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/media/audio_output_queue.h"

// Plays an AMR-NB voice clip ("#!AMR\n" and its frames) through an audio output queue,
// decoding a few frames at a time as the queue asks for sound, without a temporary file. The
// message manager plays its clips another way. Main thread; the refills run on the queue's
// serial queue, and a stop waits for a refill under way.
class AMRPlayer {
 public:
  static constexpr uint32_t kBufferCount = 3;
  static constexpr uint32_t kBufferBytes = 6400;
  static constexpr int kFramesPerRefill = 10;

  // Creates the decoder.
  AMRPlayer();
  // Disposes of the queue, destroys the decoder and closes the file.
  ~AMRPlayer();
  AMRPlayer(const AMRPlayer&) = delete;
  AMRPlayer& operator=(const AMRPlayer&) = delete;

  // Opens the clip for reading; false, with nothing open, unless it starts with "#!AMR\n".
  bool initFile(const std::string& path);
  // Opens the clip and plays it from its first frame: 8 kHz mono 16-bit output, three buffers,
  // full volume. False when the file is no clip or the queue cannot be made or started.
  bool startPlay(const std::string& path);
  // Fills every buffer and starts the queue.
  bool StartQueue();
  // Stops at once ("ERROR STOPPING QUEUE!" on the console when the queue refuses).
  void StopQueue();
  void PauseQueue();

  // The queue has played `buffer`: fill it again and put it back, unless the clip has ended.
  void audioQueueOutputWithQueue(media::AudioOutputQueue& queue, media::AudioQueueBuffer& buffer);
  // Decodes up to kFramesPerRefill frames into `buffer` and queues it; the number of frames
  // (0 at the end of the clip: the buffer is not queued).
  int readPacketsIntoBuffer(media::AudioQueueBuffer& buffer);
  // The reading step of it: decodes the next frames of the open clip into `buffer`, as many as
  // fit up to kFramesPerRefill, and sets its byte size; the number of frames.
  int decodeFrames(media::AudioQueueBuffer& buffer);

  const std::shared_ptr<media::AudioOutputQueue>& queue() const { return queue_; }

  // The payload bytes after an AMR-NB frame's header byte, by its frame type (bits 3 to 6);
  // 0 for the types without speech data.
  static int payloadBytes(uint8_t header);

 private:
  // Disposes of the queue and forgets its buffers, which went with it.
  void disposeQueue();

  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  void* decoder_ = nullptr;  // opencore-amrnb decoder state, owned
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::shared_ptr<media::AudioOutputQueue> queue_;
  media::AudioQueueBuffer* buffers_[kBufferCount] = {};  // Not owned: the queue's; all set or none.
};

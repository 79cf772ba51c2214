#include "KRTiPhoneSDK/AMRPlayer.h"

#include <opencore-amrnb/interf_dec.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace {

constexpr char kAmrHeader[] = "#!AMR\n";
constexpr std::size_t kAmrHeaderBytes = sizeof(kAmrHeader) - 1;
constexpr double kSampleRate = 8000.0;
constexpr std::size_t kSamplesPerFrame = 160;
constexpr std::size_t kFrameBytesOut = kSamplesPerFrame * 2;
constexpr float kFullVolume = 1.0f;
// Payload bytes of the AMR-NB frame types 0-15 (speech modes, SID, then types without data).
constexpr std::array<int, 16> kPayloadBytes = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, 0, 0, 0, 0};
// A header byte and the longest payload.
constexpr std::size_t kLongestFrame = 32;

}  // namespace

AMRPlayer::AMRPlayer() : decoder_(Decoder_Interface_init()) {}

AMRPlayer::~AMRPlayer() {
  disposeQueue();
  if (decoder_) Decoder_Interface_exit(decoder_);
}

void AMRPlayer::disposeQueue() {
  if (queue_) queue_->dispose();
  queue_.reset();
  // The queue's buffers went with it.
  std::fill(std::begin(buffers_), std::end(buffers_), nullptr);
}

int AMRPlayer::payloadBytes(uint8_t header) { return kPayloadBytes[(header >> 3) & 0x0f]; }

bool AMRPlayer::initFile(const std::string& path) {
  file_.reset(std::fopen(path.c_str(), "rb"));
  if (!file_) return false;
  char header[kAmrHeaderBytes] = {};
  if (std::fread(header, 1, kAmrHeaderBytes, file_.get()) != kAmrHeaderBytes ||
      std::memcmp(header, kAmrHeader, kAmrHeaderBytes) != 0) {
    file_.reset();
    return false;
  }
  return true;
}

bool AMRPlayer::startPlay(const std::string& path) {
  disposeQueue();
  if (!decoder_ || !initFile(path)) return false;
  const media::AudioStreamFormat format{kSampleRate, media::AudioStreamFormat::kPackedSignedInteger, 16, 1, 1, 2, 2};
  // `this` outlives every refill: the destructor disposes of the queue, which waits for a
  // refill under way and lets no later one run.
  const auto refill = [this](media::AudioOutputQueue& queue, media::AudioQueueBuffer& buffer) {
    audioQueueOutputWithQueue(queue, buffer);
  };
  if (media::AudioOutputQueue::newOutput(format, refill, queue_) != media::kAudioQueueOk) return false;
  // All three or none: a queue short of a buffer is no queue to play.
  media::AudioQueueBuffer* allocated[kBufferCount] = {};
  for (auto*& buffer : allocated) {
    if (queue_->allocateBuffer(kBufferBytes, buffer) != media::kAudioQueueOk) {
      disposeQueue();
      return false;
    }
  }
  std::copy(std::begin(allocated), std::end(allocated), std::begin(buffers_));
  queue_->setVolume(kFullVolume);
  return StartQueue();
}

bool AMRPlayer::StartQueue() {
  if (!queue_) return false;
  for (auto* buffer : buffers_) {
    if (buffer) readPacketsIntoBuffer(*buffer);
  }
  return queue_->start() == media::kAudioQueueOk;
}

void AMRPlayer::StopQueue() {
  if (queue_ && queue_->stop() != media::kAudioQueueOk) std::printf("ERROR STOPPING QUEUE!\n");
}

void AMRPlayer::PauseQueue() {
  if (queue_) queue_->pause();
}

void AMRPlayer::audioQueueOutputWithQueue(media::AudioOutputQueue& /*queue*/, media::AudioQueueBuffer& buffer) {
  readPacketsIntoBuffer(buffer);
}

int AMRPlayer::readPacketsIntoBuffer(media::AudioQueueBuffer& buffer) {
  if (!queue_) return 0;
  const int frames = decodeFrames(buffer);
  if (frames > 0) queue_->enqueueBuffer(&buffer);
  return frames;
}

int AMRPlayer::decodeFrames(media::AudioQueueBuffer& buffer) {
  if (!file_ || !decoder_) return 0;
  const int fits = static_cast<int>(buffer.audioData.size() / kFrameBytesOut);
  int frames = 0;
  std::size_t filled = 0;
  while (frames < kFramesPerRefill && frames < fits) {
    const int header = std::fgetc(file_.get());
    if (header == EOF) break;
    std::array<unsigned char, kLongestFrame> frame{};
    frame[0] = static_cast<unsigned char>(header);
    const auto payload = static_cast<std::size_t>(payloadBytes(frame[0]));
    // A frame cut off by the end of the file ends the clip.
    if (std::fread(frame.data() + 1, 1, payload, file_.get()) != payload) break;
    std::array<short, kSamplesPerFrame> samples{};
    Decoder_Interface_Decode(decoder_, frame.data(), samples.data(), 0);
    std::memcpy(buffer.audioData.data() + filled, samples.data(), kFrameBytesOut);
    filled += kFrameBytesOut;
    ++frames;
  }
  buffer.audioDataByteSize = static_cast<uint32_t>(filled);
  return frames;
}

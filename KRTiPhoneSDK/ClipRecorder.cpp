/*
 * Records microphone sound into an AMR file. startRecord builds an input queue, primes it with
 * buffers, starts it and opens the file; onInput, run by the queue, encodes a filled buffer block
 * by block, writes the result and hands the buffer back. file_ and running_ are shared between the
 * two sides under lock_. stopRecord takes things down in an order that lets a handler under way
 * finish before the file is closed.
 */
#include "KRTiPhoneSDK/ClipRecorder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/foundation/format.h"
#include "servicecore/source/KRTClient.h"

namespace {

constexpr double kClipSampleRate = 8000.0;
constexpr int kClipBuffers = 3;
constexpr double kClipBufferSeconds = 0.5;
// 20 ms of sound at 8 kHz, the span of one AMR frame: 160 samples, 320 bytes.
constexpr std::size_t kClipFrameSamples = 160;
constexpr std::size_t kClipFrameBytes = kClipFrameSamples * 2;
constexpr std::size_t kClipEncodedMax = 640;
constexpr int16_t kClipMode = 0;  // 4.75 kbit/s
constexpr float kClipVolume = 0.8f;
constexpr char kClipMagic[] = "#!AMR\n";

}  // namespace

ClipRecorder::ClipRecorder() {
  KRTClient::amrEncoderInit();
  KRTClient::amrEncoderReset(0);
}

ClipRecorder::~ClipRecorder() {
  // The stop comes first because onInput uses the encoder for as long as the queue delivers
  // buffers.
  stopRecord();
  KRTClient::amrEncoderExit();
}

std::string ClipRecorder::errorLine(const char* operation, int32_t status) {
  // Four printable bytes, highest first, are shown as a quoted code: 0x21707479 gives '!pty'. A
  // value such as -50 has unprintable 0xff bytes and, lying within the 200000 limits, is printed
  // in decimal; the rest go out in hex.
  std::array<char, 4> code{};
  const auto value = static_cast<uint32_t>(status);
  bool printable = true;
  for (std::size_t i = 0; i < code.size(); ++i) {
    code[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    printable = printable && std::isprint(static_cast<unsigned char>(code[i]));
  }
  std::string text;
  if (printable) {
    text = "'" + std::string(code.data(), code.size()) + "'";
  } else if (status > -200000 && status < 200000) {
    text = std::to_string(status);
  } else {
    text = foundation::format("0x%x", value);
  }
  return foundation::format("Error: %s (%s)\n", operation, text);
}

void ClipRecorder::fail(const char* operation, int32_t status) const {
  std::fputs(errorLine(operation, status).c_str(), stderr);
}

void ClipRecorder::startRecord(const std::string& path) {
  const auto format = media::AudioStreamFormat::pcm16(kClipSampleRate, 1);
  std::shared_ptr<media::AudioInputQueue> queue;
  int32_t status = media::AudioInputQueue::newInput(
      format, [this](media::AudioInputQueue& q, media::AudioQueueBuffer& buffer) { onInput(q, buffer); }, queue);
  if (status != media::kAudioQueueOk) return fail("AudioQueueNewInput failed", status);
  // Kept before the buffers are made, so that stopRecord can still dispose of the queue when a
  // later step fails.
  queue_ = queue;
  buffers_.clear();
  // ceil(0.5 * 8000) * 2 = 8000 bytes, exactly 25 blocks of 320, so a full buffer needs no padding
  // in onInput.
  const auto bytes = static_cast<uint32_t>(std::ceil(kClipBufferSeconds * format.sampleRate) * format.bytesPerFrame);
  for (int i = 0; i < kClipBuffers; ++i) {
    media::AudioQueueBuffer* buffer = nullptr;
    if ((status = queue->allocateBuffer(bytes, buffer)) != media::kAudioQueueOk) {
      return fail("AudioQueueAllocateBuffer failed", status);
    }
    if ((status = queue->enqueueBuffer(buffer)) != media::kAudioQueueOk) {
      return fail("AudioQueueEnqueueBuffer failed", status);
    }
    buffers_.push_back(buffer);
  }
  {
    // Set before the start: a handler that found running_ false would not put its buffer back.
    std::lock_guard lock(lock_);
    running_ = true;
  }
  queue->flush();
  queue->setVolume(kClipVolume);
  if ((status = queue->start()) != media::kAudioQueueOk) return fail("AudioQueueStart failed", status);
  queue->enableLevelMetering(true);
  const auto channels = format.channelsPerFrame;
  if (channels_.size() != (channels >= 2 ? 2u : 1u)) {
    channels_ = channels >= 2 ? std::vector<int>{0, 1} : std::vector<int>{0};
    levels_.resize(channels_.size());
  }
  fileName_ = path;
  // Opening the file and writing its magic share one hold of lock_, so the handler cannot get a
  // frame in ahead of the magic. "wb+" empties a file already at that path.
  std::lock_guard lock(lock_);
  if (file_) std::fclose(file_);
  file_ = path.empty() ? nullptr : std::fopen(path.c_str(), "wb+");
  if (!file_ || std::fwrite(kClipMagic, 1, 6, file_) != 6) fail("Amr file create failed", -1);
}

void ClipRecorder::onInput(media::AudioInputQueue& queue, media::AudioQueueBuffer& buffer) {
  if (buffer.audioDataByteSize > 0) {
    // The last block may be short, and the zeroed array pads it with silence: 700 bytes make
    // blocks of 320, 320 and 60, the last with 130 zero samples.
    for (std::size_t at = 0; at < buffer.audioDataByteSize; at += kClipFrameBytes) {
      std::array<int16_t, kClipFrameSamples> block{};
      std::memcpy(block.data(), buffer.audioData.data() + at, std::min(kClipFrameBytes, buffer.audioDataByteSize - at));
      std::array<uint8_t, kClipEncodedMax> encoded{};
      const int written = KRTClient::amrEncode(block.data(), static_cast<int16_t>(kClipFrameSamples), encoded.data(), kClipMode);
      // Taken after the encoding, so that the owner's thread waits for one write at most and not
      // for the encoder.
      std::lock_guard lock(lock_);
      if (file_ && written > 0) std::fwrite(encoded.data(), 1, static_cast<std::size_t>(written), file_);
    }
  }
  bool running = false;
  {
    std::lock_guard lock(lock_);
    running = running_;
  }
  if (running) {
    const int32_t status = queue.enqueueBuffer(&buffer);
    if (status != media::kAudioQueueOk) fail("AudioQueueEnqueueBuffer failed", status);
  }
}

void ClipRecorder::stopRecord() {
  {
    // Cleared ahead of the stop, so that a handler finishing late no longer requeues its buffer.
    std::lock_guard lock(lock_);
    running_ = false;
  }
  // Not under lock_: the stop waits for a handler that may be writing.
  if (queue_) {
    const int32_t status = queue_->stop();
    if (status != media::kAudioQueueOk) fail("AudioQueueStop failed", status);
    queue_->dispose();
    queue_.reset();
  }
  buffers_.clear();
  fileName_.clear();
  // The file goes last, after the stop has waited for the handler. With queue_ and file_ null
  // afterwards, a second call, such as the destructor's, finds nothing to undo.
  std::lock_guard lock(lock_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool ClipRecorder::isRunning() const {
  std::lock_guard lock(lock_);
  return running_;
}

float ClipRecorder::peakPowerDb() const {
  if (!queue_) return 0;
  std::vector<media::AudioLevel> levels;
  if (queue_->currentLevelMeterDB(levels) != media::kAudioQueueOk || levels.empty()) return 0;
  // channels_ begins with channel 0 for mono and stereo alike, so the non-empty check above is
  // enough for this index.
  return levels[static_cast<std::size_t>(channels_.front())].peakPower;
}

/*
 * Opens a sound file, recognises it by its leading bytes and imitates playing it: plays, pauses
 * and stops become log entries, and WAV samples are copied to a sink. Given a live delegate, a
 * known duration and a finite loop count, play() also posts a run-loop task that reports the end.
 * stop(), pause() and the destructor cancel that task. The log and the sink are process-wide and
 * share one lock.
 */
#include "platform/media/audio_player.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/base/run_loop.h"
#include "platform/foundation/files.h"

namespace media {
namespace {

std::mutex playLogLock;
std::vector<std::string> playLogEntries;
std::vector<std::string> sinkEntries;

void addToPlayLog(std::string entry) {
  std::lock_guard lock(playLogLock);
  playLogEntries.push_back(std::move(entry));
}

// The kinds a player opens, known by their first bytes: RIFF/WAVE, CAF, MP3 (ID3 tag or frame
// sync).
bool isSoundFile(const std::string& bytes) {
  if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0) return true;
  if (bytes.size() >= 4 && bytes.compare(0, 4, "caff") == 0) return true;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "ID3") == 0) return true;
  // An MP3 frame opens with eleven set bits: 0xff, then a byte with its top three bits set, so
  // 0xff 0xfb passes and 0xff 0x1b does not.
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
         (static_cast<unsigned char>(bytes[1]) & 0xe0) == 0xe0;
}

uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The byte rate and the samples of a RIFF/WAVE file, chunk by chunk; nothing for other kinds.
void readWave(const std::string& bytes, uint32_t& byteRate, std::string& samples) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return;
  // `at` may step one past the end: a last chunk of odd size has its pad byte missing.
  for (std::size_t at = 12; at <= bytes.size() && bytes.size() - at >= 8;) {
    const uint32_t size = littleEndian32(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::size_t available = std::min<std::size_t>(size, bytes.size() - body);
    // The byte rate sits in bytes 8 to 11 of the format chunk, hence the demand for 12.
    if (bytes.compare(at, 4, "fmt ") == 0 && available >= 12) byteRate = littleEndian32(bytes, body + 8);
    if (bytes.compare(at, 4, "data") == 0) samples = bytes.substr(body, available);
    if (available < size) break;
    // Chunks start at even offsets: a chunk of 5 bytes with its body at 20 puts the next one at
    // 26.
    at = body + size + (size & 1);
  }
}

}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::withContentsOf(const std::string& path) {
  const auto bytes = path.empty() ? std::nullopt : foundation::files::read(path);
  if (!bytes || !isSoundFile(*bytes)) return nullptr;
  auto player = foundation::make<AudioPlayer>(path);
  uint32_t byteRate = 0;
  readWave(*bytes, byteRate, player->samples_);
  // 88200 bytes at 176400 a second give 0.5 seconds. Without a byte rate the duration stays 0, and
  // play() posts no finish task.
  if (byteRate > 0) player->duration_ = static_cast<double>(player->samples_.size()) / byteRate;
  return player;
}

AudioPlayer::~AudioPlayer() {
  if (finishTask_) foundation::RunLoop::current().cancel(finishTask_);
  if (playing_) addToPlayLog("stop " + path_);
}

bool AudioPlayer::play() {
  playing_ = true;
  addToPlayLog("play " + path_ + " loops=" + std::to_string(loops_));
  if (!samples_.empty()) {
    std::lock_guard lock(playLogLock);
    sinkEntries.push_back(samples_);
  }
  if (!delegate_.expired() && loops_ >= 0 && duration_ > 0) {
    // A 0.5 second sound with loops_ at 2 ends after 1.5 seconds. The weak reference keeps a
    // pending end from holding the player alive.
    finishTask_ = foundation::RunLoop::current().postAfter(duration_ * (loops_ + 1), [weak = weakSelf<AudioPlayer>()] {
      if (const auto self = weak.lock()) {
        // This task is already running, so its id is cleared before finish() calls stop(), which
        // then has nothing to cancel.
        self->finishTask_ = 0;
        self->finish(true);
      }
    });
  }
  return true;
}

void AudioPlayer::stop() {
  if (finishTask_) foundation::RunLoop::current().cancel(std::exchange(finishTask_, 0));
  if (!playing_) return;
  playing_ = false;
  addToPlayLog("stop " + path_);
}

void AudioPlayer::pause() {
  if (finishTask_) foundation::RunLoop::current().cancel(std::exchange(finishTask_, 0));
  if (!playing_) return;
  playing_ = false;
  addToPlayLog("pause " + path_);
}

void AudioPlayer::finish(bool successfully) {
  if (!playing_) return;
  // Stopping first means the delegate sees a player at rest and can start it again from the
  // callback.
  stop();
  if (const auto delegate = delegate_.lock()) delegate->didFinishPlaying(*this, successfully);
}

std::vector<std::string> AudioPlayer::playLog() {
  std::lock_guard lock(playLogLock);
  return playLogEntries;
}

void AudioPlayer::clearPlayLog() {
  std::lock_guard lock(playLogLock);
  playLogEntries.clear();
  sinkEntries.clear();
}

std::vector<std::string> AudioPlayer::outputSink() {
  std::lock_guard lock(playLogLock);
  return sinkEntries;
}

}  // namespace media

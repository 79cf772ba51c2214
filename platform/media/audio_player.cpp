#include "platform/media/audio_player.h"

#include <mutex>

#include "platform/foundation/files.h"

namespace media {
namespace {

std::mutex playLogLock;
std::vector<std::string> playLogEntries;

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
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
         (static_cast<unsigned char>(bytes[1]) & 0xe0) == 0xe0;
}

}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::withContentsOf(const std::string& path) {
  const auto bytes = path.empty() ? std::nullopt : foundation::files::read(path);
  if (!bytes || !isSoundFile(*bytes)) return nullptr;
  return foundation::make<AudioPlayer>(path);
}

AudioPlayer::~AudioPlayer() {
  if (playing_) addToPlayLog("stop " + path_);
}

bool AudioPlayer::play() {
  playing_ = true;
  addToPlayLog("play " + path_ + " loops=" + std::to_string(loops_));
  return true;
}

void AudioPlayer::stop() {
  if (!playing_) return;
  playing_ = false;
  addToPlayLog("stop " + path_);
}

std::vector<std::string> AudioPlayer::playLog() {
  std::lock_guard lock(playLogLock);
  return playLogEntries;
}

void AudioPlayer::clearPlayLog() {
  std::lock_guard lock(playLogLock);
  playLogEntries.clear();
}

}  // namespace media

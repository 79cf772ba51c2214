/*
 * Keeps a player's playing state and records its changes in one log shared by all players under a
 * mutex. Calls that would change nothing are not logged.
 */
#include "platform/media/movie_player.h"

#include <mutex>
#include <utility>

namespace media {
namespace {

std::mutex moviePlayLogLock;
std::vector<std::string> moviePlayLogEntries;

void addToMoviePlayLog(std::string entry) {
  std::lock_guard lock(moviePlayLogLock);
  moviePlayLogEntries.push_back(std::move(entry));
}

}  // namespace

MoviePlayer::~MoviePlayer() { stop(); }

void MoviePlayer::play() {
  if (playing_) return;
  playing_ = true;
  addToMoviePlayLog("play " + url_);
}

void MoviePlayer::stop() {
  if (!playing_) return;
  playing_ = false;
  addToMoviePlayLog("stop " + url_);
}

void MoviePlayer::finish() {
  if (!playing_) return;
  // Cleared before the handler runs, so the handler may call play() again.
  playing_ = false;
  addToMoviePlayLog("end " + url_);
  if (didFinish_) didFinish_();
}

std::vector<std::string> MoviePlayer::playLog() {
  std::lock_guard lock(moviePlayLogLock);
  return moviePlayLogEntries;
}

void MoviePlayer::clearPlayLog() {
  std::lock_guard lock(moviePlayLogLock);
  moviePlayLogEntries.clear();
}

}  // namespace media

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/object.h"

namespace media {

// Streams a sound or film from its address. Nothing is fetched or heard: plays and stops go
// into the play log, and the end of the stream comes when a test says so. Main thread.
class MoviePlayer : public foundation::Object {
  FOUNDATION_CLASS(MoviePlayer)

 public:
  explicit MoviePlayer(std::string url) : url_(std::move(url)) {}
  ~MoviePlayer() override;

  const std::string& url() const { return url_; }
  // Heard when the stream has played to its end (not after stop()).
  void setPlaybackDidFinish(std::function<void()> handler) { didFinish_ = std::move(handler); }
  void play();
  void stop();
  bool isPlaying() const { return playing_; }

  // --- test side -------------------------------------------------------------------------
  // "play <url>", "stop <url>" or "end <url>", in order, of every movie player.
  static std::vector<std::string> playLog();
  static void clearPlayLog();
  // The stream reaches its end now.
  void finish();

 private:
  std::string url_;
  std::function<void()> didFinish_;
  bool playing_ = false;
};

}  // namespace media

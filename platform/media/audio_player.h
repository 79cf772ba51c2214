#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/object.h"

namespace media {

class AudioPlayer;

class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  virtual void didFinishPlaying(AudioPlayer& /*player*/, bool /*successfully*/) {}
};

// Plays one sound file (WAV, CAF or MP3). Nothing is heard: every play and stop goes into the
// play log, which tests read. Main thread.
class AudioPlayer : public foundation::Object {
  FOUNDATION_CLASS(AudioPlayer)

 public:
  // A player for the file, or null when it is missing or not a sound file of a known kind.
  static std::shared_ptr<AudioPlayer> withContentsOf(const std::string& path);

  explicit AudioPlayer(std::string path) : path_(std::move(path)) {}
  ~AudioPlayer() override;

  const std::string& path() const { return path_; }
  void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
  // -1 repeats until stopped; n plays the sound n + 1 times.
  void setNumberOfLoops(int loops) { loops_ = loops; }
  int numberOfLoops() const { return loops_; }
  bool prepareToPlay() { return true; }
  bool play();
  void stop();
  bool isPlaying() const { return playing_; }

  // --- test side -------------------------------------------------------------------------
  // One play or stop, in order: "play <path> loops=<n>" or "stop <path>".
  static std::vector<std::string> playLog();
  static void clearPlayLog();

 private:
  std::string path_;
  std::weak_ptr<AudioPlayerDelegate> delegate_;
  int loops_ = 0;
  bool playing_ = false;
};

}  // namespace media

#pragma once

#include <cstdint>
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
// play log, and the samples of a played WAV file into the output sink, which tests read. A player
// with a delegate finishes by itself once a WAV file's duration (times its plays) has passed on
// the clock. Main thread.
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
  // Stops where it is; the play log says "pause <path>".
  void pause();
  bool isPlaying() const { return playing_; }
  // Gain of the output; values above 1 amplify.
  void setVolume(float volume) { volume_ = volume; }
  float volume() const { return volume_; }
  // Seconds of sound of a WAV file; 0 for other kinds.
  double duration() const { return duration_; }

  // --- test side -------------------------------------------------------------------------
  // One play or stop, in order: "play <path> loops=<n>" or "stop <path>".
  static std::vector<std::string> playLog();
  static void clearPlayLog();
  // The PCM bytes of every WAV file played since the last clear, one entry per play.
  static std::vector<std::string> outputSink();
  // Ends the play now, as the end of the sound would, and tells the delegate.
  void finish(bool successfully);

 private:
  std::string path_;
  std::weak_ptr<AudioPlayerDelegate> delegate_;
  int loops_ = 0;
  bool playing_ = false;
  float volume_ = 1;
  double duration_ = 0;
  std::string samples_;
  std::uint64_t finishTask_ = 0;
};

}  // namespace media

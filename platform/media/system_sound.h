#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

// The id of a short system sound; 0 is no sound.
using SystemSoundID = std::uint32_t;
inline constexpr SystemSoundID kNoSystemSound = 0;

// Short one-shot sounds made from a sound file and played by id, fire and forget. The
// stand-in plays nothing: it records each play of a live sound for tests. Thread-safe.
class SystemSound {
 public:
  // A new sound from the file; kNoSystemSound when there is no such file.
  static SystemSoundID create(const std::string& path);
  // Plays the sound once; an unknown or disposed id plays nothing.
  static void play(SystemSoundID id);
  // The id plays nothing any more.
  static void dispose(SystemSoundID id);
  // The phone's vibration alert; recorded as a play of the path kVibratePlayPath.
  static void vibrate();
  static constexpr const char* kVibratePlayPath = "(vibrate)";

  // Test side.
  struct Play {
    SystemSoundID id = kNoSystemSound;
    std::string path;  // the sound's file
    double at = 0;     // clock seconds
  };
  // Every play so far, oldest first.
  static std::vector<Play> plays();
  // How many plays were of sounds made from a file whose name ends with `suffix`.
  static std::size_t playCount(const std::string& suffix);
  static bool isLive(SystemSoundID id);
};

}  // namespace media

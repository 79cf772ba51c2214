#pragma once

#include <mutex>

namespace media {

// The process's audio session: how sound is routed while the app plays or records.
class AudioSession {
 public:
  enum class Category { Ambient, SoloAmbient, Playback, PlayAndRecord };

  static AudioSession& shared();

  // Play-and-record with `speakerByDefault` sends output to the loudspeaker instead of the
  // receiver. Any thread.
  void setCategory(Category category, bool speakerByDefault = false);
  Category category() const;
  bool speakerByDefault() const;

 private:
  mutable std::mutex lock_;
  Category category_ = Category::Ambient;
  bool speakerByDefault_ = false;
};

}  // namespace media

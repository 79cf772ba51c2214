#pragma once

#include <functional>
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

  // Asks the user once whether the app may record (the answer is kept and given again to later
  // requests); the answer comes on the main thread.
  void requestRecordPermission(std::function<void(bool granted)> answer);

  // --- test side -------------------------------------------------------------------------
  // What the user answers when first asked; asking again afterwards.
  void setRecordPermissionForTest(bool userGrants);
  int recordPermissionRequestsForTest() const;

 private:
  mutable std::mutex lock_;
  Category category_ = Category::Ambient;
  bool speakerByDefault_ = false;
  enum class Permission { Undetermined, Granted, Denied };
  Permission recordPermission_ = Permission::Undetermined;
  bool userGrantsRecording_ = true;
  int recordPermissionRequests_ = 0;
};

}  // namespace media

/*
 * Holds one process-wide record of the audio category, the speaker choice and the recording
 * permission, with one mutex around every access. The category calls only store and return values.
 * A permission request settles its answer under the lock and then posts it to the main run loop.
 */
#include "platform/media/audio_session.h"

#include <utility>

#include "platform/base/run_loop.h"

namespace media {

AudioSession& AudioSession::shared() {
  static AudioSession session;
  return session;
}

void AudioSession::setCategory(Category category, bool speakerByDefault) {
  std::lock_guard lock(lock_);
  category_ = category;
  speakerByDefault_ = speakerByDefault;
}

AudioSession::Category AudioSession::category() const {
  std::lock_guard lock(lock_);
  return category_;
}

bool AudioSession::speakerByDefault() const {
  std::lock_guard lock(lock_);
  return speakerByDefault_;
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
  bool granted = false;
  {
    std::lock_guard lock(lock_);
    ++recordPermissionRequests_;
    // Only a request that finds the state undetermined takes the user's answer; later ones repeat
    // the stored result but still add to the count.
    if (recordPermission_ == Permission::Undetermined) {
      recordPermission_ = userGrantsRecording_ ? Permission::Granted : Permission::Denied;
    }
    granted = recordPermission_ == Permission::Granted;
  }
  // An empty function is counted as a request and posts nothing.
  if (answer) foundation::RunLoop::main().post([answer = std::move(answer), granted] { answer(granted); });
}

void AudioSession::setRecordPermissionForTest(bool userGrants) {
  std::lock_guard lock(lock_);
  recordPermission_ = Permission::Undetermined;
  userGrantsRecording_ = userGrants;
  recordPermissionRequests_ = 0;
}

int AudioSession::recordPermissionRequestsForTest() const {
  std::lock_guard lock(lock_);
  return recordPermissionRequests_;
}

}  // namespace media

#include "platform/media/audio_session.h"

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

}  // namespace media

#include "servicecore/source/QVVoiceClipEncoder.h"

#include <mutex>

namespace {
std::mutex lock;
QVVoiceClipEncoder registered{};
}  // namespace

void qvcore_set_voice_clip_encoder(const QVVoiceClipEncoder* encoder) {
  std::lock_guard guard(lock);
  registered = encoder ? *encoder : QVVoiceClipEncoder{};
}

QVVoiceClipEncoder qvcore_voice_clip_encoder() {
  std::lock_guard guard(lock);
  return registered;
}

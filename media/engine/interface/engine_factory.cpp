/*
 * Keeps one process-wide pair of engine makers, and creates and destroys the voice and video
 * engines through it. setEngineFactory swaps the pair under a lock; each Create copies the maker
 * it needs under the same lock.
 */
#include "media/engine/interface/engine_factory.h"

#include <mutex>
#include <utility>

#include "media/engine/interface/video_engine.h"
#include "media/engine/interface/voice_engine.h"

namespace mediaengine {
namespace {

// Built on first use, so code that registers a factory during static initialisation finds the lock
// ready.
std::mutex& factoryLock() {
  static std::mutex lock;
  return lock;
}
EngineFactory& registeredFactory() {
  static EngineFactory factory;
  return factory;
}

}  // namespace

void setEngineFactory(EngineFactory factory) {
  std::lock_guard guard(factoryLock());
  registeredFactory() = std::move(factory);
}

bool hasEngineFactory() { return hasVoiceEngineFactory() || hasVideoEngineFactory(); }

bool hasVoiceEngineFactory() {
  std::lock_guard guard(factoryLock());
  return static_cast<bool>(registeredFactory().voice);
}

bool hasVideoEngineFactory() {
  std::lock_guard guard(factoryLock());
  return static_cast<bool>(registeredFactory().video);
}

VoiceEngine* VoiceEngine::Create() {
  std::function<VoiceEngine*()> make;
  {
    // The copy runs after the lock is released: the mutex is not recursive, so a maker that asks
    // hasVoiceEngineFactory() would otherwise hang.
    std::lock_guard guard(factoryLock());
    make = registeredFactory().voice;
  }
  return make ? make() : nullptr;
}

bool VoiceEngine::Delete(VoiceEngine*& engine) {
  if (!engine) return false;
  delete engine;
  engine = nullptr;
  return true;
}

VideoEngine* VideoEngine::Create() {
  std::function<VideoEngine*()> make;
  {
    std::lock_guard guard(factoryLock());
    make = registeredFactory().video;
  }
  return make ? make() : nullptr;
}

bool VideoEngine::Delete(VideoEngine*& engine) {
  if (!engine) return false;
  delete engine;
  engine = nullptr;
  return true;
}

}  // namespace mediaengine

/*
 * Keeps one process-wide Environment behind a mutex; readers get their own copy, so a later
 * setEnvironment does not alter what they already hold.
 */
#include "media/engine/voice/environment.h"

#include <mutex>

namespace mediaengine {
namespace {

std::mutex& environmentLock() {
  static std::mutex lock;
  return lock;
}
Environment& currentEnvironment() {
  static Environment value;
  return value;
}

}  // namespace

void setEnvironment(Environment environment) {
  std::lock_guard guard(environmentLock());
  currentEnvironment() = std::move(environment);
}

Environment environment() {
  std::lock_guard guard(environmentLock());
  return currentEnvironment();
}

}  // namespace mediaengine

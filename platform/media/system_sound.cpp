/*
 * Hands out ids for sound files and records each play instead of making a sound. All calls work on
 * one shared table under its mutex: create() adds an id, play() looks it up and logs it, and
 * dispose() removes it.
 */
#include "platform/media/system_sound.h"

#include <map>
#include <mutex>

#include "platform/base/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/shared.h"

namespace media {

namespace {

// The live sounds and the plays, dropped with the other shared objects.
struct SystemSoundTable {
  std::mutex mutex;
  SystemSoundID nextID = 1;
  std::map<SystemSoundID, std::string> live;
  std::vector<SystemSound::Play> plays;
};

std::shared_ptr<SystemSoundTable> soundTable() { return foundation::Shared<SystemSoundTable>::instance(); }

}  // namespace

SystemSoundID SystemSound::create(const std::string& path) {
  if (path.empty() || !foundation::files::exists(path)) return kNoSystemSound;
  auto table = soundTable();
  std::lock_guard lock(table->mutex);
  // Ids only count up, so a disposed id is not given to a later sound.
  const SystemSoundID id = table->nextID++;
  table->live.emplace(id, path);
  return id;
}

void SystemSound::play(SystemSoundID id) {
  auto table = soundTable();
  // Declared after `table`, so the mutex is unlocked before this reference to its owner is
  // dropped.
  std::lock_guard lock(table->mutex);
  const auto found = table->live.find(id);
  if (found == table->live.end()) return;
  // The path is stored with the play, so the record outlives dispose().
  table->plays.push_back({id, found->second, foundation::clock().now()});
}

void SystemSound::dispose(SystemSoundID id) {
  auto table = soundTable();
  std::lock_guard lock(table->mutex);
  table->live.erase(id);
}

void SystemSound::vibrate() {
  auto table = soundTable();
  std::lock_guard lock(table->mutex);
  table->plays.push_back({kNoSystemSound, kVibratePlayPath, foundation::clock().now()});
}

std::vector<SystemSound::Play> SystemSound::plays() {
  auto table = soundTable();
  std::lock_guard lock(table->mutex);
  return table->plays;
}

std::size_t SystemSound::playCount(const std::string& suffix) {
  std::size_t count = 0;
  // plays() returns a copy, so the counting runs without the lock.
  for (const auto& play : plays()) {
    if (play.path.ends_with(suffix)) ++count;
  }
  return count;
}

bool SystemSound::isLive(SystemSoundID id) {
  auto table = soundTable();
  std::lock_guard lock(table->mutex);
  return table->live.contains(id);
}

}  // namespace media

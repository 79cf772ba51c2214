// The local message version: kept in user defaults per login key, moved in memory by the
// delivery loop and saved behind it, once the app had the messages, in batches.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/user_defaults.h"

void QVShareData::setCurMsgVerOfUserName(const std::string& versionKey) {
  std::lock_guard lock(versionLock_);
  const std::string key = versionKey + "_curversion";
  if (key == curMsgVerKey_) return;
  // Where the delivery stands stays the identity's until its save, which comes behind the
  // hand-overs: one logged in again before that resumes there, not where user defaults still are.
  if (liveVersion_) liveVersionsAway_[curMsgVerKey_] = *liveVersion_;
  liveVersion_.reset();
  if (const auto away = liveVersionsAway_.find(key); away != liveVersionsAway_.end()) {
    liveVersion_ = away->second;
    liveVersionsAway_.erase(away);
  }
  curMsgVerKey_ = key;
}

std::string QVShareData::curMsgVerKey() const {
  std::lock_guard lock(versionLock_);
  return curMsgVerKey_;
}

void QVShareData::setVersion(uint64_t version) {
  std::lock_guard lock(versionLock_);
  liveVersion_ = version;
  ++versionGeneration_;
  if (saveVersionLocked(curMsgVerKey_, version)) foundation::UserDefaults::standard().synchronize();
}

bool QVShareData::saveVersionLocked(const std::string& key, uint64_t version) {
  if (versionSavesHeld_) {
    heldVersionSave_ = {key, version};
    return false;
  }
  foundation::UserDefaults::standard().set(key, version);
  return true;
}

uint64_t QVShareData::version() const {
  std::lock_guard lock(versionLock_);
  if (liveVersion_) return *liveVersion_;
  return foundation::UserDefaults::standard().unsignedFor(curMsgVerKey_);
}

void QVShareData::advanceVersion(uint64_t version) {
  std::lock_guard lock(versionLock_);
  liveVersion_ = version;
}

QVShareData::VersionMark QVShareData::versionMark() const {
  std::lock_guard lock(versionLock_);
  const uint64_t current = liveVersion_ ? *liveVersion_ : foundation::UserDefaults::standard().unsignedFor(curMsgVerKey_);
  return VersionMark{curMsgVerKey_, current, versionGeneration_};
}

void QVShareData::saveDeliveredVersion(const VersionMark& mark) {
  std::shared_ptr<dispatch::Queue> writer;
  {
    std::lock_guard lock(versionLock_);
    if (mark.generation != versionGeneration_ || !saveVersionLocked(mark.key, mark.version)) return;
    const auto away = liveVersionsAway_.find(mark.key);
    if (away != liveVersionsAway_.end() && away->second <= mark.version) liveVersionsAway_.erase(away);
    if (versionWriteQueued_->exchange(true)) return;  // the queued write will carry it
    if (!versionWriter_) versionWriter_ = dispatch::Queue::serial("qv.messageVersionWriter");
    writer = versionWriter_;
  }
  writer->after(kDeliveredVersionWriteSeconds, [queued = versionWriteQueued_] {
    // Cleared first: a version stored while this write runs queues the next one.
    queued->store(false);
    foundation::UserDefaults::standard().synchronize();
  });
}

void QVShareData::flushDeliveredVersion() {
  // The write still queued then finds nothing new to write.
  if (versionWriteQueued_->load()) foundation::UserDefaults::standard().synchronize();
}

void QVShareData::holdVersionSaves() {
  std::lock_guard lock(versionLock_);
  versionSavesHeld_ = true;
}

void QVShareData::releaseVersionSaves() {
  std::lock_guard lock(versionLock_);
  versionSavesHeld_ = false;
  const auto save = std::exchange(heldVersionSave_, std::nullopt);
  if (!save) return;
  auto& defaults = foundation::UserDefaults::standard();
  defaults.set(save->first, save->second);
  defaults.synchronize();
}

void QVShareData::dropHeldVersionSaves() {
  std::lock_guard lock(versionLock_);
  versionSavesHeld_ = false;
  if (!std::exchange(heldVersionSave_, std::nullopt)) return;
  liveVersion_.reset();
  ++versionGeneration_;
}

void QVShareData::clearUserDefault() {
  {
    std::lock_guard lock(versionLock_);
    liveVersion_.reset();
    liveVersionsAway_.clear();
    ++versionGeneration_;
  }
  auto& defaults = foundation::UserDefaults::standard();
  defaults.removeAll();
  defaults.synchronize();
}

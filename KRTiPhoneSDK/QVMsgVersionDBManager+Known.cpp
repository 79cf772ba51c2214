// The versions the server said it holds: ranges kept in memory for the walk's look-ups and row
// for row in the identity's file, so that they outlive the process.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>

#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVMsgVersionRows.h"
#include "platform/foundation/format.h"
#include "platform/foundation/value.h"
#include "platform/store/database.h"
#include "platform/store/result_set.h"

using qvversionrows::knownTableSql;

void QVMsgVersionDBManager::noteVersionExists(uint64_t version) {
  std::lock_guard lock(lock_);
  // An announcement is not the server's to give again: written now, not with the held rows.
  if (noteVersionExistsLocked(version)) commitHeldLocked();
}

bool QVMsgVersionDBManager::noteVersionExistsLocked(uint64_t version) {
  if (version > kVersionMax || knownRangeHolding(version) != known_.end()) return false;
  addKnownLocked(version, version);
  return true;
}

void QVMsgVersionDBManager::forgetKnownVersionsAbove(uint64_t version) {
  if (version == UINT64_MAX) return;
  std::lock_guard lock(lock_);
  forgetKnownAtOnceLocked(version + 1, UINT64_MAX);
}

std::size_t QVMsgVersionDBManager::knownRangeCount() const {
  std::lock_guard lock(lock_);
  return known_.size();
}

void QVMsgVersionDBManager::setKnownVersionsMaxForTest(std::size_t max) {
  std::lock_guard lock(lock_);
  knownMax_ = max;
  capKnownLocked();
}

void QVMsgVersionDBManager::forgetKnownAtOnceLocked(uint64_t first, uint64_t last) {
  const auto range = known_.upper_bound(last);
  if (range == known_.begin() || std::prev(range)->second < first) return;  // nothing to forget
  // A commit of this that fails writes the ranges kept in memory again with the next.
  writeAtOnceLocked([this, first, last] { forgetKnownBetweenLocked(first, last); });
}

std::map<uint64_t, uint64_t>::const_iterator QVMsgVersionDBManager::knownRangeHolding(uint64_t version) const {
  auto range = known_.upper_bound(version);
  if (range == known_.begin()) return known_.end();
  --range;
  return range->second >= version ? range : known_.end();
}

void QVMsgVersionDBManager::loadKnownLocked() {
  known_.clear();
  if (!dataBasequeue_) return;
  auto rows = dataBasequeue_->executeQuery(knownTableSql("SELECT fromver,tover FROM %@ ORDER BY fromver"));
  std::map<uint64_t, uint64_t> read;
  while (rows->next()) {
    const uint64_t first = qvversionrows::versionOfColumn(*rows, 0);
    const uint64_t last = qvversionrows::versionOfColumn(*rows, 1);
    if (first <= last && last <= kVersionMax) read.emplace(first, last);
  }
  // What this build wrote is disjoint and within the cap, and is taken as it is; a file changed
  // by hand need not be, and is written again as it is kept.
  knownInMemoryOnly_ = true;
  for (const auto& [first, last] : read) addKnownLocked(first, last);
  knownInMemoryOnly_ = false;
  if (known_ != read) rewriteKnownLocked();
}

void QVMsgVersionDBManager::addKnownLocked(uint64_t first, uint64_t last) {
  const auto [from, to] =
      qvversionrows::takeRangesTouching(known_, first, last, [this](auto range) { return eraseKnownLocked(range); });
  putKnownLocked(from, to);
  capKnownLocked();
}

void QVMsgVersionDBManager::capKnownLocked() {
  // The lowest are the stretches the walk reaches first, and the highest, the newest the server
  // named, ends the last: the one below the highest goes, the crossing rule's way.
  while (known_.size() > std::max<std::size_t>(knownMax_, 2)) {
    const auto belowHighest = std::prev(known_.end(), 2);
    foundation::log("Version database: more than %zu versions said to exist; %llu-%llu left to the crossing",
                    knownMax_, belowHighest->first, belowHighest->second);
    eraseKnownLocked(belowHighest);
  }
}

void QVMsgVersionDBManager::forgetKnownBetweenLocked(uint64_t first, uint64_t last) {
  if (first > last || known_.empty() || known_.begin()->first > last) return;
  auto range = known_.upper_bound(first);
  if (range != known_.begin() && std::prev(range)->second >= first) --range;
  while (range != known_.end() && range->first <= last) {
    const uint64_t from = range->first;
    const uint64_t to = range->second;
    range = eraseKnownLocked(range);
    if (from < first) putKnownLocked(from, first - 1);
    if (to > last) {
      putKnownLocked(last + 1, to);
      break;
    }
  }
  // A range split in two can pass the cap by one.
  capKnownLocked();
}

void QVMsgVersionDBManager::forgetAllKnownLocked() {
  known_.clear();
  if (!dataBasequeue_) return;
  beginWriteLocked();
  dataBasequeue_->executeUpdate(knownTableSql("DELETE FROM %@"));
}

void QVMsgVersionDBManager::putKnownLocked(uint64_t first, uint64_t last) {
  known_[first] = last;
  if (!dataBasequeue_ || knownInMemoryOnly_) return;
  beginWriteLocked();
  dataBasequeue_->executeUpdate(knownTableSql("INSERT OR REPLACE INTO %@ (fromver,tover) VALUES (?,?)"),
                                {qvversionrows::versionValue(first), qvversionrows::versionValue(last)});
}

std::map<uint64_t, uint64_t>::iterator QVMsgVersionDBManager::eraseKnownLocked(
    std::map<uint64_t, uint64_t>::iterator range) {
  if (dataBasequeue_ && !knownInMemoryOnly_) {
    beginWriteLocked();
    dataBasequeue_->executeUpdate(knownTableSql("DELETE FROM %@ WHERE fromver=?"),
                                  {qvversionrows::versionValue(range->first)});
  }
  return known_.erase(range);
}

void QVMsgVersionDBManager::rewriteKnownLocked() {
  const std::map<uint64_t, uint64_t> ranges = known_;
  forgetAllKnownLocked();
  for (const auto& [first, last] : ranges) putKnownLocked(first, last);
}

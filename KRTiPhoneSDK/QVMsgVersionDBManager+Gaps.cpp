// The version store's gap bookkeeping for the synchronisation: the versions still to record
// (a gap announced any distance ahead is written a page at a time), the versions the server said
// it holds, and the queries and give-ups the synchronisation plans with.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVMsgVersionRows.h"
#include "platform/foundation/value.h"
#include "platform/store/database.h"
#include "platform/store/result_set.h"

namespace {

// Rows read at a time while looking for a run among versions to leave out.
constexpr int64_t kRunScanBatch = 64;

}  // namespace

std::vector<uint64_t> QVMsgVersionDBManager::firstUnsyncRun(const std::function<bool(uint64_t)>& skip,
                                                            std::size_t limit) {
  std::lock_guard lock(lock_);
  std::vector<uint64_t> run;
  if (!dataBasequeue_ || limit == 0) return run;
  const std::string select =
      qvversionrows::versionTableSql("SELECT msgver FROM %@ WHERE isGet=0 AND msgver>=? ORDER BY msgver ASC LIMIT ?");
  // A page still to record may bring nothing new (its versions were all fetched already, as the
  // walk down from a message far ahead leaves them): then the next, for as long as pages are
  // recorded. Each consumes a page of what is still to record, and only pages of rows the
  // table holds bring nothing, so this ends.
  for (;;) {
    run.clear();
    uint64_t from = 0;
    bool more = true;
    bool atTop = false;
    while (more && run.size() < limit) {
      auto rows = dataBasequeue_->executeQuery(
          select, {qvversionrows::versionValue(from), foundation::Value(kRunScanBatch)});
      int64_t read = 0;
      bool ended = false;
      while (!ended && rows->next()) {
        ++read;
        const uint64_t version = qvversionrows::versionOfColumn(*rows, 0);
        // The highest version the table orders ends the scan (the next would wrap to the lowest).
        atTop = version == kVersionMax;
        from = version + 1;
        if (skip(version)) {
          ended = !run.empty();
        } else if (run.empty() || version == run.back() + 1) {
          run.push_back(version);
          ended = run.size() == limit;
        } else {
          ended = true;
        }
      }
      more = !ended && read == kRunScanBatch && !atTop;
    }
    // Versions still to record below the run come before it.
    if (!unrecorded_.empty() && (run.empty() || unrecorded_.begin()->first < run.front())) {
      if (recordNextPageLocked()) continue;
    }
    break;
  }
  return run;
}

std::vector<uint64_t> QVMsgVersionDBManager::unsyncBetween(uint64_t first, uint64_t last, std::size_t limit) {
  std::lock_guard lock(lock_);
  std::vector<uint64_t> versions;
  last = std::min(last, kVersionMax);
  if (!dataBasequeue_ || first > last || limit == 0) return versions;
  recordBetweenLocked(first, last, limit);
  auto rows = dataBasequeue_->executeQuery(
      qvversionrows::versionTableSql(
          "SELECT msgver FROM %@ WHERE isGet=0 AND msgver>=? AND msgver<=? ORDER BY msgver ASC LIMIT ?"),
      {qvversionrows::versionValue(first), qvversionrows::versionValue(last),
       foundation::Value(static_cast<int64_t>(limit))});
  while (rows->next()) versions.push_back(qvversionrows::versionOfColumn(*rows, 0));
  return versions;
}

void QVMsgVersionDBManager::recordBetweenLocked(uint64_t first, uint64_t last, std::size_t limit) {
  // Rows for the lowest versions still to record in [first, last], one span per range it meets;
  // once written, they are no longer to record, so that a look-up for the lowest version waiting
  // need not pass them again (a walk down a block of thousands records it this way).
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  std::size_t count = 0;
  // The range that holds `first`, if one does, then those that begin in [first, last].
  auto range = unrecorded_.upper_bound(first);
  if (range != unrecorded_.begin() && std::prev(range)->second >= first) range = std::prev(range);
  for (; range != unrecorded_.end() && range->first <= last && count < limit; ++range) {
    const uint64_t from = std::max(first, range->first);
    const uint64_t to = std::min({last, range->second, from + (limit - count - 1)});
    spans.emplace_back(from, to);
    count += to - from + 1;
  }
  if (spans.empty()) return;
  beginWriteLocked();
  noteHeldRowsLocked(spans.front().first, spans.back().second, false);
  const std::string insert = qvversionrows::versionTableSql("INSERT OR IGNORE INTO %@ (msgver) VALUES (?)");
  bool written = true;
  for (const auto& [from, to] : spans) {
    for (uint64_t version = from;; ++version) {
      noteWriteLocked(version);
      written = dataBasequeue_->executeUpdate(insert, {qvversionrows::versionValue(version)}) && written;
      if (version == to) break;
    }
  }
  // A failed write leaves the ranges as they were: what has a row is passed when recorded again.
  if (!written) return;
  for (const auto& [from, to] : spans) forgetUnrecordedBetweenLocked(from, to);
  capUnrecordedLocked();  // a span inside a range splits it
}

std::optional<uint64_t> QVMsgVersionDBManager::lowestHeldBetween(uint64_t first, uint64_t last) {
  std::lock_guard lock(lock_);
  last = std::min(last, kVersionMax);
  if (first > last) return std::nullopt;
  std::optional<uint64_t> held = fetchedBetweenLocked(first, last, "ASC");
  // The range that holds `first`, else the first that begins after it.
  auto known = knownRangeHolding(first);
  if (known == known_.end()) known = known_.upper_bound(first);
  if (known != known_.end() && known->first <= last) {
    const uint64_t lowest = std::max(first, known->first);
    if (!held || lowest < *held) held = lowest;
  }
  return held;
}

std::optional<uint64_t> QVMsgVersionDBManager::highestHeldAtMost(uint64_t version) {
  std::lock_guard lock(lock_);
  version = std::min(version, kVersionMax);
  std::optional<uint64_t> held = fetchedBetweenLocked(0, version, "DESC");
  if (const auto known = known_.upper_bound(version); known != known_.begin()) {
    const uint64_t highest = std::min(version, std::prev(known)->second);
    if (!held || highest > *held) held = highest;
  }
  return held;
}

std::optional<uint64_t> QVMsgVersionDBManager::fetchedBetweenLocked(uint64_t first, uint64_t last,
                                                                    std::string_view order) {
  if (!dataBasequeue_ || first > last) return std::nullopt;
  auto rows = dataBasequeue_->executeQuery(
      qvversionrows::versionTableSql("SELECT msgver FROM %@ WHERE isGet=1 AND msgver>=? AND msgver<=? ORDER BY msgver ") +
          std::string(order) + " LIMIT 1",
      {qvversionrows::versionValue(first), qvversionrows::versionValue(last)});
  if (!rows->next()) return std::nullopt;
  return qvversionrows::versionOfColumn(*rows, 0);
}

uint64_t QVMsgVersionDBManager::gapEndAbove(uint64_t version) {
  std::lock_guard lock(lock_);
  if (version >= kVersionMax) return version + (version == UINT64_MAX ? 0 : 1);
  std::optional<uint64_t> end;
  if (knownRangeHolding(version + 1) != known_.end()) {
    end = version + 1;
  } else if (const auto known = known_.upper_bound(version); known != known_.end()) {
    end = known->first;
  }
  if (!dataBasequeue_) return end.value_or(version + 1);
  {
    auto fetched = dataBasequeue_->executeQuery(
        qvversionrows::versionTableSql("SELECT msgver FROM %@ WHERE msgver>? AND isGet=1 ORDER BY msgver ASC LIMIT 1"),
        {qvversionrows::versionValue(version)});
    if (fetched->next()) {
      const uint64_t row = qvversionrows::versionOfColumn(*fetched, 0);
      if (!end || row < *end) end = row;
    }
  }
  if (end) return *end;
  // Nothing held is known above: the stretch runs through all that waits.
  uint64_t highest = version;
  {
    auto waiting = dataBasequeue_->executeQuery(
        qvversionrows::versionTableSql("SELECT msgver FROM %@ WHERE isGet=0 AND msgver>? ORDER BY msgver DESC LIMIT 1"),
        {qvversionrows::versionValue(version)});
    if (waiting->next()) highest = qvversionrows::versionOfColumn(*waiting, 0);
  }
  if (!unrecorded_.empty()) highest = std::max(highest, unrecorded_.rbegin()->second);
  return std::min(highest, kVersionMax) + 1;
}

void QVMsgVersionDBManager::giveUpVersions(uint64_t first, uint64_t last) {
  if (first > last) return;
  std::lock_guard lock(lock_);
  forgetGapsBetweenLocked(first, last);
  last = std::min(last, kVersionMax);
  if (!dataBasequeue_ || first > last) return;
  beginWriteLocked();
  dataBasequeue_->executeUpdate(
      qvversionrows::versionTableSql("DELETE FROM %@ WHERE isGet=0 AND msgver>=? AND msgver<=?"),
      {qvversionrows::versionValue(first), qvversionrows::versionValue(last)});
}

bool QVMsgVersionDBManager::anythingWaitsBetween(uint64_t after, uint64_t through) {
  std::lock_guard lock(lock_);
  if (after >= through) return false;
  const auto range = unrecorded_.upper_bound(through);
  if (range != unrecorded_.begin() && std::prev(range)->second > after) return true;
  through = std::min(through, kVersionMax);
  if (!dataBasequeue_ || after >= through) return false;
  auto rows = dataBasequeue_->executeQuery(
      qvversionrows::versionTableSql("SELECT msgver FROM %@ WHERE msgver>? AND msgver<=? LIMIT 1"),
      {qvversionrows::versionValue(after), qvversionrows::versionValue(through)});
  return rows->next();
}

uint64_t QVMsgVersionDBManager::gapsGeneration() const {
  std::lock_guard lock(lock_);
  return gapsGeneration_;
}

void QVMsgVersionDBManager::addUnrecordedLocked(uint64_t first, uint64_t last) {
  const auto [from, to] = qvversionrows::takeRangesTouching(unrecorded_, first, last,
                                                            [this](auto range) { return unrecorded_.erase(range); });
  unrecorded_[from] = to;
  capUnrecordedLocked();
}

void QVMsgVersionDBManager::capUnrecordedLocked() {
  // Far too many ranges: the highest two become one. Their stretch between is then asked for as
  // well, which costs requests (and rows already there, a count) but loses nothing.
  if (unrecorded_.size() <= kUnrecordedRangesMax) return;
  const auto highest = std::prev(unrecorded_.end());
  const uint64_t top = highest->second;
  unrecorded_.erase(highest);
  std::prev(unrecorded_.end())->second = top;
}

void QVMsgVersionDBManager::forgetUnrecordedBetweenLocked(uint64_t first, uint64_t last) {
  if (first > last) return;
  auto range = unrecorded_.upper_bound(last);
  while (range != unrecorded_.begin()) {
    range = std::prev(range);
    const uint64_t rangeFirst = range->first;
    const uint64_t rangeLast = range->second;
    if (rangeLast < first) break;
    range = unrecorded_.erase(range);
    if (rangeLast > last) unrecorded_[last + 1] = rangeLast;
    if (rangeFirst < first) unrecorded_[rangeFirst] = first - 1;
    range = unrecorded_.lower_bound(rangeFirst);
  }
}

void QVMsgVersionDBManager::forgetGapsBetweenLocked(uint64_t first, uint64_t last) {
  if (first > last) return;
  forgetUnrecordedBetweenLocked(first, last);
  forgetKnownBetweenLocked(first, last);
}

void QVMsgVersionDBManager::forgetGapsLocked(bool knownToo) {
  unrecorded_.clear();
  if (knownToo) {
    forgetAllKnownLocked();
    deliveredThrough_ = 0;
  }
  intervalsThrough_ = 0;
  ++gapsGeneration_;
}

bool QVMsgVersionDBManager::recordNextPageLocked() {
  if (unrecorded_.empty() || !dataBasequeue_) return false;
  const auto [first, last] = *unrecorded_.begin();
  insertIntervalLocked(first, last);
  return unrecorded_.empty() || unrecorded_.begin()->first != first;
}

#include "KRTiPhoneSDK/QVSyncWalk.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"

namespace {

// Distances past this many doublings would overflow: the gallop then asks the stretch's end.
constexpr int kDoublingsMax = 58;

}  // namespace

bool QVSyncWalk::follow(uint64_t gapsGeneration) {
  if (followed_ && gapsGeneration == generation_) return false;
  followed_ = true;
  generation_ = gapsGeneration;
  openRun_.reset();
  crossing_.reset();
  retryAt_.clear();
  return true;
}

bool QVSyncWalk::waitsForItsRun(uint64_t version) const {
  if (openRun_ && version >= openRun_->first && version <= openRun_->last) return true;
  return crossing_ && version >= crossing_->runStart && version < crossing_->end;
}

std::optional<QVSyncWalk::Page> QVSyncWalk::next(QVMsgVersionDBManager& store, Misses& misses, double now) {
  if (auto retry = retryPage(store, misses, now)) return retry;
  if (crossing_) return probePage();
  const bool runWasOpen = openRun_.has_value();
  if (auto sweep = sweepPage(store, misses)) return sweep;
  // The run at the front has ended: its versions may be due.
  if (runWasOpen && !openRun_) return retryPage(store, misses, now);
  return std::nullopt;
}

std::optional<double> QVSyncWalk::nextRetryAt(const Misses& misses) const {
  std::optional<double> first;
  for (const auto& [version, count] : misses) {
    if (waitsForItsRun(version)) continue;
    const auto due = retryAt_.find(version);
    const double at = due == retryAt_.end() ? 0.0 : due->second;
    if (!first || at < *first) first = at;
  }
  return first;
}

std::optional<QVSyncWalk::Page> QVSyncWalk::retryPage(QVMsgVersionDBManager& store, Misses& misses, double now) {
  const auto dueAt = [&](uint64_t version) {
    const auto due = retryAt_.find(version);
    return due == retryAt_.end() || due->second <= now + kDueSlack;
  };
  std::vector<uint64_t> gone;
  std::optional<Page> page;
  for (const auto& [version, count] : misses) {
    if (waitsForItsRun(version) || !dueAt(version)) continue;
    const uint64_t last = version > UINT64_MAX - (kPage - 1) ? UINT64_MAX : version + (kPage - 1);
    const std::vector<uint64_t> waiting = store.unsyncBetween(version, last, kPage);
    if (waiting.empty() || waiting.front() != version) {
      gone.push_back(version);  // fetched or given up meanwhile
      continue;
    }
    // Consecutive versions at the same try, so that the versions a try gives up are all of it.
    page = Page{Kind::kRetry, {version}};
    for (std::size_t i = 1; i < waiting.size(); ++i) {
      const uint64_t next = waiting[i];
      const auto missed = misses.find(next);
      if (next != page->versions.back() + 1 || missed == misses.end() || missed->second != count ||
          waitsForItsRun(next) || !dueAt(next)) {
        break;
      }
      page->versions.push_back(next);
    }
    break;
  }
  for (const uint64_t version : gone) {
    misses.erase(version);
    retryAt_.erase(version);
  }
  return page;
}

std::optional<QVSyncWalk::Page> QVSyncWalk::sweepPage(QVMsgVersionDBManager& store, Misses& misses) {
  const std::vector<uint64_t> run =
      store.firstUnsyncRun([&misses](uint64_t version) { return misses.contains(version); }, kPage);
  // Not too far above a hole waiting to be asked again: its tries find the request guard's room,
  // and what lies above it is handed over as soon as it is given up.
  for (const auto& [version, count] : misses) {
    if (waitsForItsRun(version)) continue;
    if (!run.empty() && run.front() > version && run.front() - version > kSweepAhead) return std::nullopt;
    break;
  }
  // The empty run at the front ends where the next version never asked does not follow it: a
  // version held, or the end of what waits, lies above it.
  if (openRun_ && (run.empty() || run.front() != openRun_->last + 1)) openRun_.reset();
  if (run.empty()) return std::nullopt;
  return Page{Kind::kSweep, run};
}

QVSyncWalk::Page QVSyncWalk::probePage() const {
  const Crossing& crossing = *crossing_;
  Page page{Kind::kProbe, {}};
  if (crossing.held == 0) {
    // Doubling distances above the last version the sweep asked, up to the stretch's end.
    const uint64_t base = crossing.floor - 1;
    const uint64_t top = crossing.end - 1;
    for (int doubling = crossing.doublings; page.versions.size() < kPage; ++doubling) {
      const uint64_t distance = doubling < kDoublingsMax ? uint64_t{kPage} << doubling : UINT64_MAX;
      if (distance >= top - base) {
        page.versions.push_back(top);
        break;
      }
      page.versions.push_back(base + distance);
    }
    return page;
  }
  // Back from the version held, at doubling distances: a stretch held usually goes on below the
  // probe that found it, and this brackets where it begins.
  const uint64_t span = crossing.held - crossing.empty;
  if (!crossing.backedOff && span - 1 > kPage) {
    for (int doubling = static_cast<int>(kPage) - 1; doubling >= 0; --doubling) {
      const uint64_t distance = uint64_t{1} << doubling;
      if (distance < span) page.versions.push_back(crossing.held - distance);
    }
    return page;
  }
  // Then ten points between the highest empty probe and the lowest version held.
  if (span - 1 <= kPage) {
    for (uint64_t version = crossing.empty + 1; version < crossing.held; ++version) page.versions.push_back(version);
    return page;
  }
  const uint64_t step = span / (kPage + 1);
  for (uint64_t i = 1; i <= kPage; ++i) page.versions.push_back(crossing.empty + step * i);
  return page;
}

std::vector<QVSyncWalk::Range> QVSyncWalk::onAnswer(QVMsgVersionDBManager& store, const Page& page,
                                                    const Outcome& outcome, Misses& misses, double now) {
  std::vector<Range> givenUp;
  switch (page.kind) {
    case Kind::kSweep:
      onSweep(store, page, outcome, misses, now, givenUp);
      break;
    case Kind::kProbe:
      if (crossing_) onProbe(store, page, outcome, misses, givenUp);
      break;
    case Kind::kRetry: {
      const std::set<uint64_t> brought(outcome.brought.begin(), outcome.brought.end());
      for (const uint64_t version : page.versions) {
        if (brought.contains(version)) continue;
        const int64_t missed = outcome.emptied ? kGiveUpAfter : misses[version] + 1;
        if (missed >= kGiveUpAfter) {
          giveUp(store, version, version, misses, givenUp);
        } else {
          misses[version] = missed;
          retryAt_[version] = now + kRetrySeconds;
        }
      }
      break;
    }
  }
  for (const uint64_t version : outcome.brought) retryAt_.erase(version);
  return givenUp;
}

void QVSyncWalk::onSweep(QVMsgVersionDBManager& store, const Page& page, const Outcome& outcome, Misses& misses,
                         double now, std::vector<Range>& givenUp) {
  const std::set<uint64_t> brought(outcome.brought.begin(), outcome.brought.end());
  for (const uint64_t version : page.versions) {
    if (brought.contains(version)) continue;
    if (outcome.emptied) {
      giveUp(store, version, version, misses, givenUp);
    } else {
      misses[version] += 1;
      retryAt_[version] = now + kRetrySeconds;
    }
  }
  const uint64_t first = page.versions.front();
  const uint64_t last = page.versions.back();
  if (openRun_ && first != openRun_->last + 1) openRun_.reset();
  if (brought.empty()) {
    openRun_ = Run{openRun_ ? openRun_->first : first, last};
  } else if (*brought.rbegin() < last) {
    openRun_ = Run{*brought.rbegin() + 1, last};
  } else {
    openRun_.reset();
  }
  if (!openRun_) return;
  // A version of the run held meanwhile (pushed, or brought by another answer) ends it there.
  // (Versions given up on the way are not held: the delivery passing them leaves the run whole.)
  if (const auto held = store.highestFetchedBetween(openRun_->first, openRun_->last)) openRun_->first = *held + 1;
  if (openRun_->first > openRun_->last) {
    openRun_.reset();
    return;
  }
  if (openRun_->last - openRun_->first + 1 < kPagedHole) return;
  // Too long to page: crossed.
  Crossing crossing;
  crossing.runStart = openRun_->first;
  crossing.floor = openRun_->last + 1;
  crossing.end = store.gapEndAbove(openRun_->last);
  crossing.empty = openRun_->last;
  openRun_.reset();
  crossing_ = crossing;
  if (crossing.end <= crossing.floor) crossTo(store, crossing.end, misses, givenUp);
}

void QVSyncWalk::onProbe(QVMsgVersionDBManager& store, const Page& page, const Outcome& outcome, Misses& misses,
                         std::vector<Range>& givenUp) {
  Crossing& crossing = *crossing_;
  const bool backingOff = crossing.held != 0 && !crossing.backedOff;
  // Whatever came in the stretch counts, asked or not (a push, an answer's next messages).
  if (const auto held = store.lowestFetchedBetween(crossing.floor, crossing.end - 1)) {
    if (crossing.held == 0 || *held < crossing.held) crossing.held = *held;
  }
  const std::set<uint64_t> brought(outcome.brought.begin(), outcome.brought.end());
  if (crossing.held == 0) {
    crossing.empty = std::max(crossing.empty, page.versions.back());
    if (page.versions.back() >= crossing.end - 1) {
      crossTo(store, crossing.end, misses, givenUp);
    } else {
      crossing.doublings += static_cast<int>(page.versions.size());
    }
    return;
  }
  if (backingOff) crossing.backedOff = true;
  // A message below what probes showed empty: the narrowing starts again from the floor.
  if (crossing.empty >= crossing.held) crossing.empty = crossing.floor - 1;
  for (const uint64_t version : page.versions) {
    if (version < crossing.held && version > crossing.empty && !brought.contains(version)) crossing.empty = version;
  }
  if (crossing.held <= crossing.empty + 1) crossTo(store, crossing.held, misses, givenUp);
}

void QVSyncWalk::crossTo(QVMsgVersionDBManager& store, uint64_t held, Misses& misses, std::vector<Range>& givenUp) {
  const uint64_t runStart = crossing_->runStart;
  crossing_.reset();
  openRun_.reset();
  if (held > runStart) giveUp(store, runStart, held - 1, misses, givenUp);
}

void QVSyncWalk::giveUp(QVMsgVersionDBManager& store, uint64_t first, uint64_t last, Misses& misses,
                        std::vector<Range>& givenUp) {
  store.giveUpVersions(first, last);
  misses.erase(misses.lower_bound(first), misses.upper_bound(last));
  retryAt_.erase(retryAt_.lower_bound(first), retryAt_.upper_bound(last));
  if (!givenUp.empty() && givenUp.back().last + 1 == first) {
    givenUp.back().last = last;
  } else {
    givenUp.push_back({first, last});
  }
}

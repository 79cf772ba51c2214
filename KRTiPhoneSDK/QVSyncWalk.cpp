#include "KRTiPhoneSDK/QVSyncWalk.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"

namespace {

// The first run of consecutive versions among `waiting` (ascending) that were never asked.
std::vector<uint64_t> firstRunNeverAsked(const std::vector<uint64_t>& waiting, const QVSyncWalk::Misses& misses) {
  std::vector<uint64_t> run;
  for (const uint64_t version : waiting) {
    if (misses.contains(version)) {
      if (!run.empty()) break;
      continue;
    }
    if (!run.empty() && version != run.back() + 1) break;
    run.push_back(version);
  }
  return run;
}

}  // namespace

bool QVSyncWalk::follow(uint64_t gapsGeneration) {
  if (followed_ && gapsGeneration == generation_) return false;
  followed_ = true;
  generation_ = gapsGeneration;
  crossing_.reset();
  retryAt_.clear();
  return true;
}

std::optional<QVSyncWalk::Page> QVSyncWalk::next(QVMsgVersionDBManager& store, Misses& misses, double now,
                                                 uint64_t lastMessage) {
  if (auto retry = retryPage(store, misses, now)) return retry;
  // A crossing that ends hands over to the sweep, which may start the next one. Each that ends
  // has given up or asked every version from its floor to its end, and the next starts above
  // it, so this ends.
  for (;;) {
    if (crossing_) {
      if (auto probe = crossingPage(store, misses, lastMessage)) return probe;
      if (crossing_) return std::nullopt;  // waits for the counts of what it asked
      continue;
    }
    auto sweep = sweepPage(store, misses, lastMessage);
    if (sweep || !crossing_) return sweep;
  }
}

std::optional<double> QVSyncWalk::nextRetryAt(const Misses& misses) const {
  std::optional<double> first;
  for (const auto& [version, count] : misses) {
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
    if (!dueAt(version)) continue;
    const uint64_t last = std::min(version, QVMsgVersionDBManager::kVersionMax - (kPage - 1)) + (kPage - 1);
    const std::vector<uint64_t> waiting = store.unsyncBetween(version, last, kPage);
    if (waiting.empty() || waiting.front() != version) {
      gone.push_back(version);  // fetched or given up meanwhile
      continue;
    }
    // Consecutive versions at the same try, so that the versions a try gives up are all of it.
    page = Page{{version}};
    for (std::size_t i = 1; i < waiting.size(); ++i) {
      const uint64_t next = waiting[i];
      const auto missed = misses.find(next);
      if (next != page->versions.back() + 1 || missed == misses.end() || missed->second != count || !dueAt(next)) break;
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

std::optional<QVSyncWalk::Page> QVSyncWalk::sweepPage(QVMsgVersionDBManager& store, const Misses& misses,
                                                      uint64_t lastMessage) {
  const std::vector<uint64_t> run =
      store.firstUnsyncRun([&misses](uint64_t version) { return misses.contains(version); }, kPage);
  if (run.empty()) return std::nullopt;
  const uint64_t front = run.front();
  // Not too far above a hole waiting to be asked again: its tries find the request guard's room,
  // and what lies above it is handed over as soon as it is given up.
  if (!misses.empty() && front > misses.begin()->first && front - misses.begin()->first > kSweepAhead) {
    return std::nullopt;
  }
  uint64_t anchor = lastMessage;
  if (const auto held = store.highestHeldAtMost(front)) anchor = std::max(anchor, *held);
  if (front > anchor && front - anchor > kNearSpan) {
    // Far from every message: crossed, up to the next version held or said to be.
    crossing_.emplace(front, store.gapEndAbove(front - 1));
    return std::nullopt;
  }
  Page page;
  for (const uint64_t version : run) {
    if (version > anchor && version - anchor > kNearSpan) break;
    page.versions.push_back(version);
  }
  return page;
}

std::optional<QVSyncWalk::Page> QVSyncWalk::crossingPage(QVMsgVersionDBManager& store, const Misses& misses,
                                                         uint64_t lastMessage) {
  Crossing& crossing = *crossing_;
  // A message in the stretch (found by a probe, pushed, brought instead of what was asked): the
  // crossing ends below it.
  if (const auto held = store.lowestHeldBetween(crossing.floor, crossing.end - 1)) {
    crossing.end = *held;
    crossing.galloped = true;
  }
  if (!crossing.galloped) {
    if (auto probe = probePage(store, misses)) return probe;
  }
  // Down from the lowest message found (or the end), a run of ten at a time, for as long as
  // the runs bring any version: the messages found, or the version said to be held, may have
  // others below them, past a hole of a version or a few. The run just below the lowest message
  // holds none, so once its versions are settled by their own counts it was given up whole,
  // and the walk down ends there.
  if (crossing.end > crossing.floor) {
    const uint64_t below = crossing.end - 1;
    const uint64_t from = crossing.end - crossing.floor > kPage ? crossing.end - kPage : crossing.floor;
    const std::vector<uint64_t> waiting = store.unsyncBetween(from, below, kPage);
    if (std::any_of(waiting.begin(), waiting.end(), [&misses](uint64_t version) { return misses.contains(version); })) {
      return std::nullopt;  // their own counts decide
    }
    if (!waiting.empty()) {
      // The highest consecutive ones, lowest first.
      auto first = waiting.end() - 1;
      while (first != waiting.begin() && *(first - 1) + 1 == *first) --first;
      std::vector<uint64_t> run(first, waiting.end());
      crossing.asked.emplace(run.front(), run.back());
      return Page{std::move(run)};
    }
  }
  // Every version the crossing asked is settled by its own count before anything goes unasked.
  if (misses.lower_bound(crossing.floor) != misses.lower_bound(crossing.end)) return std::nullopt;
  endCrossing(store, lastMessage);
  return std::nullopt;
}

std::optional<QVSyncWalk::Page> QVSyncWalk::probePage(QVMsgVersionDBManager& store, const Misses& misses) {
  Crossing& crossing = *crossing_;
  const uint64_t span = crossing.end - crossing.floor;
  while (!crossing.galloped) {
    const int doubling = crossing.probes++;
    // kPage * (2^doubling - 1) above the floor, while a run there ends below the stretch's end;
    // then the run that ends there.
    const uint64_t steps = doubling < 63 ? (uint64_t{1} << doubling) - 1 : UINT64_MAX;
    uint64_t first = 0;
    if (steps <= (span - 1) / kPage && steps * kPage + kPage < span) {
      first = crossing.floor + steps * kPage;
    } else {
      first = span > kPage ? crossing.end - kPage : crossing.floor;
      crossing.galloped = true;
    }
    const uint64_t last = std::min(first + (kPage - 1), crossing.end - 1);
    std::vector<uint64_t> run = firstRunNeverAsked(store.unsyncBetween(first, last, kPage), misses);
    if (run.empty()) continue;
    crossing.asked.emplace(run.front(), run.back());
    return Page{std::move(run)};
  }
  return std::nullopt;
}

void QVSyncWalk::endCrossing(QVMsgVersionDBManager& store, uint64_t lastMessage) {
  const Crossing crossing = std::move(*crossing_);
  crossing_.reset();
  // What came meanwhile below the stretch keeps the versions near it to be asked.
  uint64_t anchor = lastMessage;
  if (const auto held = store.highestHeldAtMost(crossing.floor)) anchor = std::max(anchor, *held);
  const uint64_t near = anchor > QVMsgVersionDBManager::kVersionMax - kNearSpan ? QVMsgVersionDBManager::kVersionMax
                                                                                : anchor + kNearSpan;
  if (near >= crossing.end - 1) return;
  uint64_t from = std::max(crossing.floor, near + 1);
  // Between the runs it asked, which their own counts settled.
  Misses none;
  const auto giveUpUnasked = [&](uint64_t first, uint64_t last) {
    if (first <= last && store.anythingWaitsBetween(first - 1, last)) giveUp(store, first, last, true, none);
  };
  for (const auto& [first, last] : crossing.asked) {
    if (first >= crossing.end) break;
    if (first > from) giveUpUnasked(from, first - 1);
    from = std::max(from, last + 1);
  }
  if (from < crossing.end) giveUpUnasked(from, crossing.end - 1);
}

void QVSyncWalk::onAnswer(QVMsgVersionDBManager& store, const Page& page, const Outcome& outcome, Misses& misses,
                          double now) {
  const std::set<uint64_t> brought(outcome.brought.begin(), outcome.brought.end());
  for (const uint64_t version : page.versions) {
    if (brought.contains(version)) continue;
    const int64_t missed = outcome.emptied ? kGiveUpAfter : misses[version] + 1;
    if (missed >= kGiveUpAfter) {
      giveUp(store, version, version, false, misses);
    } else {
      misses[version] = missed;
      retryAt_[version] = now + kRetrySeconds;
    }
  }
  for (const uint64_t version : brought) retryAt_.erase(version);
}

std::vector<QVSyncWalk::Range> QVSyncWalk::takeGivenUp() { return std::exchange(givenUp_, {}); }

void QVSyncWalk::giveUp(QVMsgVersionDBManager& store, uint64_t first, uint64_t last, bool unasked, Misses& misses) {
  store.giveUpVersions(first, last);
  misses.erase(misses.lower_bound(first), misses.upper_bound(last));
  retryAt_.erase(retryAt_.lower_bound(first), retryAt_.upper_bound(last));
  if (!givenUp_.empty() && givenUp_.back().unasked == unasked && givenUp_.back().last + 1 == first) {
    givenUp_.back().last = last;
  } else {
    givenUp_.push_back({first, last, unasked});
  }
}

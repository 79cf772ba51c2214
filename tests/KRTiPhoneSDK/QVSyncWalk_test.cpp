// The sync's rule over the version store, answered at once by a model of each kind of service and
// followed by a model of the in-order delivery: random sparse stores from a fixed seed, too many
// to fetch through the whole road in a test (a store of 20,000 versions costs thousands of
// requests). Every message held arrives once and in order, nothing is given up unasked, every
// request asks one run of consecutive versions, no version is asked more than three times, and
// the walk ends.

#include "KRTiPhoneSDK/QVSyncWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "platform/testing/harness.h"
#include "tests/KRTiPhoneSDK/sync_fixture.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"

namespace {

using SyncGaps = loopback::LoopbackCommService::SyncGaps;

// Stretches of 1 to 40 versions held (a quarter of them single versions), gaps of up to 2,000
// between them (half of them short), up to 20,000 versions in all.
std::set<uint64_t> randomStore(std::mt19937_64& random) {
  const auto uniform = [&random](uint64_t low, uint64_t high) {
    return std::uniform_int_distribution<uint64_t>(low, high)(random);
  };
  std::set<uint64_t> held;
  const uint64_t end = uniform(2000, 20000);
  for (uint64_t version = uniform(1, 2000); version <= end;) {
    const uint64_t length = uniform(0, 3) == 0 ? 1 : uniform(1, 40);
    for (uint64_t i = 0; i < length; ++i) held.insert(version + i);
    version += length + (uniform(0, 1) == 0 ? uniform(1, 30) : uniform(1, 2000));
  }
  return held;
}

// One client: the walk, the store it plans on and the delivery, as the facade runs them.
class WalkModel {
 public:
  WalkModel(QVMsgVersionDBManager& store, std::set<uint64_t> held, SyncGaps gaps)
      : store_(store), held_(std::move(held)), gaps_(gaps) {}

  // Announces the newest version and walks until nothing is left to ask.
  void run() {
    const uint64_t newest = *held_.rbegin();
    store_.insertIntervalBVerIncludeEVer(0, newest);
    store_.noteVersionExists(newest);
    walk_.follow(store_.gapsGeneration());
    while (requests_ < kRequestsMax) {
      const auto page = walk_.next(store_, misses_, now_, lastMessage_);
      takeGivenUp();
      if (!page) {
        const auto due = walk_.nextRetryAt(misses_);
        if (!due) return;
        now_ = std::max(now_, *due);
        continue;
      }
      answer(page->versions);
      walk_.onAnswer(store_, *page, outcome_, misses_, now_);
      takeGivenUp();
      // About the request guard's pace for background work.
      now_ += 0.3;
    }
  }

  std::vector<uint64_t> delivered;
  std::vector<std::vector<uint64_t>> pages;
  std::vector<QVSyncWalk::Range> givenUpUnasked;
  std::size_t requests_ = 0;
  uint64_t local = 0;

 private:
  static constexpr std::size_t kRequestsMax = 20000;

  // As the loopback service answers, then as the facade takes the answer.
  void answer(const std::vector<uint64_t>& asked) {
    ++requests_;
    pages.push_back(asked);
    std::vector<uint64_t> records;
    for (const uint64_t version : asked) {
      if (held_.contains(version)) records.push_back(version);
    }
    outcome_ = {};
    if (gaps_ == SyncGaps::kNotAvailable && records.empty()) return;  // 580005: a miss of each
    if (gaps_ == SyncGaps::kNextInstead && records.size() < asked.size()) {
      auto next = held_.upper_bound(asked.back());
      for (std::size_t i = records.size(); i < asked.size() && next != held_.end(); ++i) records.push_back(*next++);
    }
    // A 200 answer without messages comes without text.
    outcome_.emptied = records.empty();
    for (const uint64_t version : records) {
      if (std::binary_search(asked.begin(), asked.end(), version)) outcome_.brought.push_back(version);
      misses_.erase(version);
      // (A record kept already is kept as it is: the same next messages come again and again.)
      if (version > local && kept_.insert(version).second) {
        store_.deleteInvalidMessageVer(version);
        store_.insertIncomingMessageVer(version, 0, "{}");
      }
    }
    deliver();
  }

  void takeGivenUp() {
    for (const QVSyncWalk::Range& range : walk_.takeGivenUp()) {
      givenUpThrough_ = std::max(givenUpThrough_, range.last);
      if (range.unasked) givenUpUnasked.push_back(range);
    }
    deliver();
  }

  // In order, and past what was given up once nothing below it waits.
  void deliver() {
    for (;;) {
      while (const auto row = store_.uploadMessageRow(local)) {
        delivered.push_back(row->version);
        local = lastMessage_ = row->version;
      }
      if (local >= givenUpThrough_ || store_.anythingWaitsBetween(local, givenUpThrough_)) return;
      local = givenUpThrough_;
    }
  }

  QVMsgVersionDBManager& store_;
  const std::set<uint64_t> held_;
  const SyncGaps gaps_;
  QVSyncWalk walk_;
  QVSyncWalk::Misses misses_;
  QVSyncWalk::Outcome outcome_;
  std::set<uint64_t> kept_;
  double now_ = 0;
  uint64_t lastMessage_ = 0;
  uint64_t givenUpThrough_ = 0;
};

class RandomStores : public ::testing::TestWithParam<SyncGaps> {
 protected:
  // A sandbox of its own: other test processes open stores too.
  testkit::Harness harness_;

  void SetUp() override {
    store_.openDatabaseWithUserName("walk-model#alice");
    // One transaction for the whole walk: the model measures requests, not the disk.
    store_.holdWrites([] {});
  }

  QVMsgVersionDBManager store_;
};

TEST_P(RandomStores, EveryMessageHeldArrivesOnceInOrderAndEveryRequestIsOneRun) {
  std::mt19937_64 random(20261217);
  std::size_t mostRequests = 0;
  for (int layout = 0; layout < 30; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    const std::set<uint64_t> held = randomStore(random);
    store_.clearSDKMessageVerTable();
    WalkModel model(store_, held, GetParam());
    model.run();
    EXPECT_EQ(model.delivered, std::vector<uint64_t>(held.begin(), held.end()));
    EXPECT_EQ(model.local, *held.rbegin()) << "the walk ended before the newest version";
    EXPECT_TRUE(model.givenUpUnasked.empty()) << "no stretch is far from a message";
    std::map<uint64_t, int> asks;
    for (const std::vector<uint64_t>& page : model.pages) {
      ASSERT_FALSE(page.empty());
      ASSERT_LE(page.size(), QVSyncWalk::kPage);
      for (std::size_t i = 1; i < page.size(); ++i) ASSERT_EQ(page[i], page[i - 1] + 1);
      for (const uint64_t version : page) ASSERT_LE(++asks[version], QVSyncWalk::kGiveUpAfter) << version;
    }
    mostRequests = std::max(mostRequests, model.requests_);
  }
  RecordProperty("most_requests_of_a_store", static_cast<int>(mostRequests));
}

INSTANTIATE_TEST_SUITE_P(Services, RandomStores,
                         ::testing::Values(SyncGaps::kNotAvailable, SyncGaps::kLeaveOut, SyncGaps::kNextInstead),
                         [](const ::testing::TestParamInfo<SyncGaps>& info) { return syncGapsName(info.param); });

}  // namespace

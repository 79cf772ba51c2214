// The sync's rule over the version store, answered at once by a model of each kind of service and
// followed by a model of the in-order delivery: random sparse stores from a fixed seed, too many
// to fetch through the whole road in a test (a store of 20,000 versions costs thousands of
// requests). Every message held arrives once and in order, nothing is given up unasked, every
// request asks one run of consecutive versions, no version is asked more than three times, and
// the walk ends; and it ends too after any answers of a faulty service, at any versions.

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

  // The first `count` answers fail or lie at random, as a faulty service's do: 580005, none
  // (171132: asked again, nothing counted), a 200 without text or one that does not read, or
  // any part of what was asked.
  void answerFaultily(std::mt19937_64& random, std::size_t count) {
    faults_ = &random;
    faultyAnswers_ = count;
  }

  // Announces `newest` (the newest held when 0) above `start`, delivered already, and walks
  // until nothing is left to ask: false when that takes more than kRequestsMax requests.
  bool run(uint64_t start = 0, uint64_t newest = 0) {
    if (newest == 0) newest = *held_.rbegin();
    local = lastMessage_ = start;
    store_.insertIntervalBVerIncludeEVer(start, newest);
    store_.noteVersionExists(newest);
    walk_.follow(store_.gapsGeneration());
    while (requests_ < kRequestsMax) {
      const auto page = walk_.next(store_, misses_, now_, lastMessage_);
      takeGivenUp();
      if (!page) {
        const auto due = walk_.nextRetryAt(misses_);
        if (!due) return true;
        now_ = std::max(now_, *due);
        continue;
      }
      if (answer(page->versions)) walk_.onAnswer(store_, *page, outcome_, misses_, now_);
      takeGivenUp();
      // About the request guard's pace for background work.
      now_ += 0.3;
    }
    return false;
  }

  std::vector<uint64_t> delivered;
  std::vector<std::vector<uint64_t>> pages;
  std::vector<QVSyncWalk::Range> givenUpUnasked;
  std::size_t requests_ = 0;
  uint64_t local = 0;

 private:
  static constexpr std::size_t kRequestsMax = 20000;

  // As the loopback service answers (or a faulty one), then as the facade takes the answer:
  // false when the answer says nothing of the versions asked.
  bool answer(const std::vector<uint64_t>& asked) {
    ++requests_;
    pages.push_back(asked);
    std::vector<uint64_t> records;
    for (const uint64_t version : asked) {
      if (held_.contains(version)) records.push_back(version);
    }
    outcome_ = {};
    if (requests_ <= faultyAnswers_) {
      switch ((*faults_)() % 5) {
        case 0:
          return true;  // 580005
        case 1:
          return false;  // 171132
        case 2:
          outcome_.emptied = true;  // no text: gives them up
          return true;
        case 3:
          records.clear();  // does not read
          break;
        default:
          std::erase_if(records, [this](uint64_t) { return (*faults_)() % 2 == 0; });
          break;
      }
      take(asked, records);
      return true;
    }
    if (gaps_ == SyncGaps::kNotAvailable && records.empty()) return true;  // 580005: a miss of each
    if (gaps_ == SyncGaps::kNextInstead && records.size() < asked.size()) {
      auto next = held_.upper_bound(asked.back());
      for (std::size_t i = records.size(); i < asked.size() && next != held_.end(); ++i) records.push_back(*next++);
    }
    // A 200 answer without messages comes without text.
    outcome_.emptied = records.empty();
    take(asked, records);
    return true;
  }

  void take(const std::vector<uint64_t>& asked, const std::vector<uint64_t>& records) {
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
  std::mt19937_64* faults_ = nullptr;
  std::size_t faultyAnswers_ = 0;
  QVSyncWalk walk_;
  QVSyncWalk::Misses misses_;
  QVSyncWalk::Outcome outcome_;
  std::set<uint64_t> kept_;
  double now_ = 0;
  uint64_t lastMessage_ = 0;
  uint64_t givenUpThrough_ = 0;
};

// Every request asks one run of consecutive versions, at most a page.
void expectRuns(const std::vector<std::vector<uint64_t>>& pages) {
  for (const std::vector<uint64_t>& page : pages) {
    ASSERT_FALSE(page.empty());
    ASSERT_LE(page.size(), QVSyncWalk::kPage);
    for (std::size_t i = 1; i < page.size(); ++i) ASSERT_EQ(page[i], page[i - 1] + 1);
  }
}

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
    ASSERT_TRUE(model.run()) << "the walk ends";
    EXPECT_EQ(model.delivered, std::vector<uint64_t>(held.begin(), held.end()));
    EXPECT_EQ(model.local, *held.rbegin()) << "the walk ended before the newest version";
    EXPECT_TRUE(model.givenUpUnasked.empty()) << "no stretch is far from a message";
    expectRuns(model.pages);
    std::map<uint64_t, int> asks;
    for (const std::vector<uint64_t>& page : model.pages) {
      for (const uint64_t version : page) ASSERT_LE(++asks[version], QVSyncWalk::kGiveUpAfter) << version;
    }
    mostRequests = std::max(mostRequests, model.requests_);
  }
  RecordProperty("most_requests_of_a_store", static_cast<int>(mostRequests));
}

// A device back after a long absence: a few messages at the start, then a block far above them
// (a few thousand versions, or 2^40) ending at the newest version, with holes of single versions
// in it. The walk asks until every message held is delivered, the newest included, and when it
// rests nothing waits to be fetched.
TEST_P(RandomStores, ABlockFarUpArrivesWholeAndNothingWaitsWhenTheWalkRests) {
  std::mt19937_64 random(30010);
  const auto uniform = [&random](uint64_t low, uint64_t high) {
    return std::uniform_int_distribution<uint64_t>(low, high)(random);
  };
  for (int layout = 0; layout < 12; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    std::set<uint64_t> held;
    const uint64_t low = uniform(1, 20);
    for (uint64_t version = 1; version <= low; ++version) held.insert(version);
    const uint64_t bottom = layout % 4 == 0 ? (uint64_t{1} << 40) : low + uniform(2500, 40000);
    const uint64_t newest = bottom + uniform(0, 5000);
    for (uint64_t version = bottom; version <= newest; ++version) held.insert(version);
    for (uint64_t holes = uniform(0, 3); holes > 0 && newest > bottom; --holes) held.erase(uniform(bottom, newest - 1));
    store_.clearSDKMessageVerTable();
    WalkModel model(store_, held, GetParam());
    ASSERT_TRUE(model.run(0, newest)) << "the walk ends";
    EXPECT_EQ(model.delivered, std::vector<uint64_t>(held.begin(), held.end()));
    EXPECT_EQ(model.local, newest);
    EXPECT_FALSE(store_.anythingWaitsBetween(model.local, QVMsgVersionDBManager::kVersionMax));
    expectRuns(model.pages);
    std::map<uint64_t, int> asks;
    for (const std::vector<uint64_t>& page : model.pages) {
      for (const uint64_t version : page) ASSERT_LE(++asks[version], QVSyncWalk::kGiveUpAfter) << version;
    }
  }
}

// Whatever a faulty service answers first, and wherever the versions lie (a few ahead, thousands,
// 2^40, up to the top of what the store orders and beyond it), the walk ends once the service
// behaves, every request one run.
TEST_P(RandomStores, AnySequenceOfAnswersAtAnyVersionEnds) {
  constexpr uint64_t kTop = QVMsgVersionDBManager::kVersionMax;
  std::mt19937_64 random(171132);
  const auto uniform = [&random](uint64_t low, uint64_t high) {
    return std::uniform_int_distribution<uint64_t>(low, high)(random);
  };
  for (int scenario = 0; scenario < 40; ++scenario) {
    SCOPED_TRACE("scenario " + std::to_string(scenario));
    const uint64_t start = scenario % 4 == 0 ? kTop - uniform(1, 70) : uniform(0, uint64_t{1} << 50);
    const uint64_t ahead[] = {uniform(1, 40), uniform(1, 3000), uint64_t{1} << 40, UINT64_MAX};
    const uint64_t newest = start + std::min(ahead[uniform(0, 3)], UINT64_MAX - start);
    // A few messages just above the start and just below the newest version.
    std::set<uint64_t> held;
    for (int i = 0; i < 10; ++i) {
      const uint64_t above = start + uniform(1, 30);
      const uint64_t below = newest - uniform(0, 30);
      if (above <= std::min(newest, kTop)) held.insert(above);
      if (below > start && below <= kTop) held.insert(below);
    }
    if (held.empty()) continue;
    store_.clearSDKMessageVerTable();
    WalkModel model(store_, held, GetParam());
    model.answerFaultily(random, uniform(0, 60));
    ASSERT_TRUE(model.run(start, newest)) << start << " to " << newest;
    expectRuns(model.pages);
    EXPECT_GE(model.local, std::min(newest, kTop)) << "the delivery passes everything announced";
  }
}

INSTANTIATE_TEST_SUITE_P(Services, RandomStores, everySyncGaps(), syncGapsParamName);

}  // namespace

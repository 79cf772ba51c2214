// Holes in what the service holds, through the whole road: the loopback service numbers an
// account's messages and holds only the stretches a case names, answering for the versions it
// does not hold in each of the ways services do (580005, 200 without them, 200 with its next
// messages instead), and failing answers as faulty services do. Every message it holds arrives
// once and in order, the offline phase ends after the last, every request asks one run of
// consecutive versions and no version is asked more than three times. The figures (sync
// requests, seconds to the end of the offline phase) are recorded as properties.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "KRTiPhoneSDK/QVSyncWalk.h"
#include "tests/KRTiPhoneSDK/sync_fixture.h"

namespace {

using SyncGaps = loopback::LoopbackCommService::SyncGaps;
using SyncFault = loopback::LoopbackCommService::SyncFault;

// What the service holds, how it answers for what it does not, and how the client learns of its
// newest version. (The hole at the bottom of a backlog is BacklogHoles' case.)
struct HeldCase {
  const char* name;
  MessageSync::Stretches held;
  SyncGaps gaps;
  bool byNotice;  // a notice of the newest version after a login answer naming none
  bool crossed = false;  // a stretch far from every message is crossed unasked
};

MessageSync::Stretches everyThirty() {
  MessageSync::Stretches held;
  for (uint64_t first = 1; first < 2980; first += 30) held.emplace_back(first, first + 9);
  return held;
}

const MessageSync::Stretches kNearBothEnds = {{1, 10}, {21, 2980}, {2991, 3000}};
const MessageSync::Stretches kNearTheTop = {{11, 1530}, {1541, 1560}};
// A store a service that deletes messages leaves: survivors after empty stretches of hundreds.
const MessageSync::Stretches kSurvivors = {{1, 100}, {401, 409}, {696, 700}};
const MessageSync::Stretches kIslands = {{1, 10}, {1001, 1010}, {2991, 3000}};
// Messages far above the first, with a hole of one version among them: the walk down from the
// newest goes on past it.
const MessageSync::Stretches kHoleFarUp = {{1, 10}, {8950, 8989}, {8991, 9010}};

const HeldCase kHeldCases[] = {
    {"HolesOfTenNearBothEndsNotAvailable", kNearBothEnds, SyncGaps::kNotAvailable, false},
    {"HolesOfTenNearBothEndsLeftOut", kNearBothEnds, SyncGaps::kLeaveOut, false},
    {"HolesOfTenInTheMiddle", {{1, 10}, {21, 2000}, {2011, 3000}}, SyncGaps::kNotAvailable, false},
    {"TenHeldInEveryThirty", everyThirty(), SyncGaps::kNotAvailable, false},
    {"HoleNearTheTopBelowANoticeNotAvailable", kNearTheTop, SyncGaps::kNotAvailable, true},
    {"HoleNearTheTopBelowANoticeLeftOut", kNearTheTop, SyncGaps::kLeaveOut, true},
    {"HoleNearTheTopAtLogin", kNearTheTop, SyncGaps::kNextInstead, false},
    {"SurvivorsNotAvailable", kSurvivors, SyncGaps::kNotAvailable, false},
    {"SurvivorsLeftOut", kSurvivors, SyncGaps::kLeaveOut, false},
    {"SurvivorsNextInstead", kSurvivors, SyncGaps::kNextInstead, false},
    {"IslandsNotAvailable", kIslands, SyncGaps::kNotAvailable, false},
    {"IslandsLeftOut", kIslands, SyncGaps::kLeaveOut, false},
    {"IslandsNextInstead", kIslands, SyncGaps::kNextInstead, false},
    {"HoleOfOneFarUpNotAvailable", kHoleFarUp, SyncGaps::kNotAvailable, false, true},
    {"HoleOfOneFarUpLeftOut", kHoleFarUp, SyncGaps::kLeaveOut, false, true},
    {"HoleOfOneFarUpNextInstead", kHoleFarUp, SyncGaps::kNextInstead, false, true},
};

class HeldStretches : public MessageSync, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldStretches, EveryHeldMessageArrivesOnceInOrderAndTheOfflinePhaseEndsAfterTheLast) {
  const HeldCase& c = GetParam();
  comm_->answerSyncGaps(c.gaps);
  holdStretches(c.held);
  if (c.byNotice) {
    comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) { answer.set_version(0); });
  }
  startFigures();
  logIn();
  if (c.byNotice) {
    ASSERT_TRUE(comm_->announceNewest(kAccount));
  }
  const uint64_t newest = c.held.back().second;
  ASSERT_TRUE(driveIdle(
      [&] { return QVShareData::sharedInstance()->version() >= newest && !facade().isHaveHistory(); }, 1.0, 120));
  recordFigures("");
  settle();

  const std::vector<std::string> expected = textsOf(c.held);
  EXPECT_EQ(listener_->arrivalTexts(), expected);
  if (c.byNotice) {
    EXPECT_TRUE(listener_->completions.empty()) << "no offline phase: the login answer named none";
  } else {
    EXPECT_EQ(listener_->completions, std::vector<bool>{!c.crossed});
    EXPECT_EQ(listener_->completedAfter, std::vector<std::size_t>{expected.size()}) << "after the last";
  }
  EXPECT_EQ(h().logs().contains("unasked"), c.crossed);
  expectRequestsKeepTheRule();

  // Nothing more is asked for.
  const std::size_t asked = syncRequestsSeen();
  h().advance(10);
  settle();
  EXPECT_EQ(syncRequestsSeen(), asked);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldStretches, ::testing::ValuesIn(kHeldCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

class BacklogHoles : public MessageSync, public ::testing::WithParamInterface<SyncGaps> {};

// The service holds 1-10 and 21-3000: what follows the hole reaches the app within seconds of
// the login, not once the whole backlog has been fetched.
TEST_P(BacklogHoles, WhatFollowsAHoleAtTheBottomOfABacklogIsHandedOverWithinSeconds) {
  comm_->answerSyncGaps(GetParam());
  holdStretches({{1, 10}, {21, 3000}});
  const double start = h().now();
  logIn();
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() > 10; }, 0.25));
  const double firstAfterHole = h().now() - start;
  RecordProperty("tenths_of_seconds_to_the_first_after_the_hole", static_cast<int>(firstAfterHole * 10));
  EXPECT_LE(firstAfterHole, 15.0);
  EXPECT_EQ(listener_->arrivalTexts().at(10), "m21");
  ASSERT_TRUE(driveIdle([&] { return !listener_->completions.empty(); }, 1.0, 120));
  RecordProperty("tenths_of_seconds_to_the_last", static_cast<int>((h().now() - start) * 10));
  EXPECT_GT(h().now() - start, 60.0) << "the backlog takes more than a minute: the hand-over came early";
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), textsOf({{1, 10}, {21, 3000}}));
}

// The login answer names 530 while the service holds 1-30: the offline phase ends once the
// empty stretch above 30 is given up, without a new message, every version of it asked (three
// times when the answers are 580005, once when they come without text); none is asked for
// afterwards.
TEST_P(BacklogHoles, TheOfflinePhaseEndsWhenTheNewestVersionsAnnouncedAreNotHeld) {
  comm_->answerSyncGaps(GetParam());
  deliverTexts(1, 30);
  comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) { answer.set_version(530); });
  startFigures();
  logIn();
  ASSERT_TRUE(driveIdle([&] { return !listener_->completions.empty(); }, 0.25));
  recordFigures("");
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, 30));
  EXPECT_EQ(listener_->completions, std::vector<bool>{true});
  EXPECT_EQ(QVShareData::sharedInstance()->version(), 530u);
  const std::size_t pages = (530 - 30) / QVSyncWalk::kPage;
  const bool notAvailable = GetParam() == SyncGaps::kNotAvailable;
  EXPECT_LE(syncs_, (notAvailable ? 3 * pages : pages) + 5);
  EXPECT_LE(seconds_, notAvailable ? 60.0 : 30.0);
  expectRequestsKeepTheRule();
  h().advance(30);
  settle();
  EXPECT_EQ(syncRequestsSeen(), syncs_);
}

// One answer fails as faulty services fail (580005 for versions held, or a 200 whose record does
// not decode, which the client takes as 171132 and asks again) while the service holds 1-10 and
// 1001-3000 (announced 3,000): a miss of the versions it named at most, nothing more.
struct FaultCase {
  const char* name;
  std::size_t nth;
  SyncFault fault;
};

class OneFailedAnswer : public MessageSync, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(OneFailedAnswer, CostsAMissOfTheVersionsItNamedAndNothingMore) {
  const MessageSync::Stretches held = {{1, 10}, {1001, 3000}};
  comm_->failSyncAnswers(GetParam().nth, 1, GetParam().fault);
  holdStretches(held);
  startFigures();
  logIn();
  ASSERT_TRUE(driveIdle([&] { return !listener_->completions.empty(); }, 1.0, 120));
  recordFigures("");
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), textsOf(held));
  EXPECT_EQ(listener_->completions, std::vector<bool>{true});
  expectRequestsKeepTheRule();
}

INSTANTIATE_TEST_SUITE_P(Faults, OneFailedAnswer,
                         ::testing::Values(FaultCase{"NotAvailable31st", 31, SyncFault::kNotAvailable},
                                           FaultCase{"NotAvailable32nd", 32, SyncFault::kNotAvailable},
                                           FaultCase{"NotAvailable40th", 40, SyncFault::kNotAvailable},
                                           FaultCase{"Undecodable31st", 31, SyncFault::kUndecodable},
                                           FaultCase{"Undecodable32nd", 32, SyncFault::kUndecodable},
                                           FaultCase{"Undecodable40th", 40, SyncFault::kUndecodable}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A service that fails for a few seconds: it holds all of 3,000 and answers the first 31 requests
// 580005. Only the versions whose own answers were three 580005 are given up; every other
// message arrives, once and in order.
TEST_F(MessageSync, AFailingServiceCostsOnlyTheVersionsItsOwnAnswersGaveUp) {
  comm_->failSyncAnswers(1, 31, SyncFault::kNotAvailable);
  deliverTexts(1, 3000);
  logIn();
  ASSERT_TRUE(driveIdle([&] { return !listener_->completions.empty(); }, 1.0, 120));
  settle();
  std::map<uint64_t, int> refusals;
  for (const auto& answered : comm_->syncAnswers()) {
    if (answered.code != loopback::LoopbackCommService::kNotAvailableCode) continue;
    for (const uint64_t version : answered.asked) ++refusals[version];
  }
  std::vector<std::string> expected;
  for (uint64_t version = 1; version <= 3000; ++version) {
    if (refusals[version] < QVSyncWalk::kGiveUpAfter) expected.push_back("m" + std::to_string(version));
  }
  EXPECT_EQ(listener_->arrivalTexts(), expected);
  const auto givenUp = static_cast<int>(3000 - expected.size());
  RecordProperty("given_up", givenUp);
  EXPECT_LT(givenUp, 200) << "31 failed answers name at most 310 versions, each once to three times";
  EXPECT_EQ(listener_->completions, std::vector<bool>{true});
  EXPECT_TRUE(everyRequestIsOneRun());
}

INSTANTIATE_TEST_SUITE_P(Gaps, BacklogHoles, everySyncGaps(), syncGapsParamName);

}  // namespace

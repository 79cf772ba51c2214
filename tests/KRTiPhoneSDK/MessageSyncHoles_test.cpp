// Holes in what the service holds, through the whole road: the loopback service numbers an
// account's messages and holds only the stretches a case names, answering for the versions it
// does not hold in each of the ways services do (580005, 200 without them, 200 with its next
// messages instead). Every message it holds arrives once and in order, the offline phase ends
// after the last, and no version list is asked more than three times. The figures (sync
// requests, seconds to the end of the offline phase) are recorded as properties.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "KRTiPhoneSDK/QVSyncWalk.h"
#include "tests/KRTiPhoneSDK/sync_fixture.h"

namespace {

using SyncGaps = loopback::LoopbackCommService::SyncGaps;

std::string gapsName(SyncGaps gaps) {
  switch (gaps) {
    case SyncGaps::kNotAvailable:
      return "NotAvailable";
    case SyncGaps::kLeaveOut:
      return "LeftOut";
    case SyncGaps::kNextInstead:
      return "NextInstead";
  }
  return "";
}

// What the service holds, how it answers for what it does not, and how the client learns of its
// newest version. (The hole at the bottom of a backlog is BacklogHoles' case.)
struct HeldCase {
  const char* name;
  MessageSync::Stretches held;
  SyncGaps gaps;
  bool byNotice;  // a notice of the newest version after a login answer naming none
  // Held stretches the rule may give up with the holes around them (none: every one arrives).
  MessageSync::Stretches mayBeLost;
};

MessageSync::Stretches everyThirty() {
  MessageSync::Stretches held;
  for (uint64_t first = 1; first < 2980; first += 30) held.emplace_back(first, first + 9);
  return held;
}

const MessageSync::Stretches kNearBothEnds = {{1, 10}, {21, 2980}, {2991, 3000}};
const MessageSync::Stretches kNearTheTop = {{11, 1530}, {1541, 1560}};
const MessageSync::Stretches kIsland = {{1, 10}, {1001, 1010}, {2991, 3000}};

const HeldCase kHeldCases[] = {
    {"HolesOfTenNearBothEndsNotAvailable", kNearBothEnds, SyncGaps::kNotAvailable, false, {}},
    {"HolesOfTenNearBothEndsLeftOut", kNearBothEnds, SyncGaps::kLeaveOut, false, {}},
    {"HolesOfTenInTheMiddle", {{1, 10}, {21, 2000}, {2011, 3000}}, SyncGaps::kNotAvailable, false, {}},
    {"TenHeldInEveryThirty", everyThirty(), SyncGaps::kNotAvailable, false, {}},
    {"HoleNearTheTopBelowANoticeNotAvailable", kNearTheTop, SyncGaps::kNotAvailable, true, {}},
    {"HoleNearTheTopBelowANoticeLeftOut", kNearTheTop, SyncGaps::kLeaveOut, true, {}},
    {"HoleNearTheTopAtLogin", kNearTheTop, SyncGaps::kNextInstead, false, {}},
    // A hole of 990 is crossed by probes: the island after it arrives only when a probe lands on
    // it, or when the service answers with its next messages.
    {"IslandAfterAHoleOf990NotAvailable", kIsland, SyncGaps::kNotAvailable, false, {{1001, 1010}}},
    {"IslandAfterAHoleOf990LeftOut", kIsland, SyncGaps::kLeaveOut, false, {{1001, 1010}}},
    {"IslandAfterAHoleOf990NextInstead", kIsland, SyncGaps::kNextInstead, false, {{1001, 1010}}},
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

  const std::vector<std::string> arrived = listener_->arrivalTexts();
  std::vector<std::string> expected;
  for (const auto& stretch : c.held) {
    const bool optional = std::find(c.mayBeLost.begin(), c.mayBeLost.end(), stretch) != c.mayBeLost.end();
    const std::vector<std::string> stretchTexts = textsOf({stretch});
    // A stretch that may be lost arrives whole or not at all.
    if (optional && std::find(arrived.begin(), arrived.end(), stretchTexts.front()) == arrived.end()) {
      RecordProperty("lost_" + stretchTexts.front(), 1);
      continue;
    }
    expected.insert(expected.end(), stretchTexts.begin(), stretchTexts.end());
  }
  EXPECT_EQ(arrived, expected);
  if (c.byNotice) {
    EXPECT_TRUE(listener_->completions.empty()) << "no offline phase: the login answer named none";
  } else {
    EXPECT_EQ(listener_->completions, std::vector<bool>{true});
    EXPECT_EQ(listener_->completedAfter, std::vector<std::size_t>{expected.size()}) << "after the last";
  }
  EXPECT_LE(mostAsksOfOneList(), static_cast<std::size_t>(QVSyncWalk::kGiveUpAfter));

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
// empty stretch above 30 is given up, without a new message, in a bounded number of requests
// (30 to ask 31-330, and a handful of probes up to 530); none is asked for afterwards.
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
  EXPECT_LE(syncs_, 42u);
  EXPECT_LE(seconds_, 30.0);
  EXPECT_LE(mostAsksOfOneList(), static_cast<std::size_t>(QVSyncWalk::kGiveUpAfter));
  h().advance(30);
  settle();
  EXPECT_EQ(syncRequestsSeen(), syncs_);
}

INSTANTIATE_TEST_SUITE_P(Gaps, BacklogHoles,
                         ::testing::Values(SyncGaps::kNotAvailable, SyncGaps::kLeaveOut, SyncGaps::kNextInstead),
                         [](const ::testing::TestParamInfo<SyncGaps>& info) { return gapsName(info.param); });

}  // namespace

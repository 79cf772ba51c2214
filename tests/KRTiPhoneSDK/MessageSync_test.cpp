// Message sync against a service that misbehaves as real ones do, through the whole road: the
// loopback service announces a version 2^40 ahead in each of the ways a client can learn of one,
// leaves gaps between the messages it holds, and answers for versions it does not hold in each
// of the ways services do (580005, 200 without them, 200 with its next messages instead); and
// backlogs larger than the request guard's minute. The figures (sync requests, seconds to the
// last delivery) are recorded as properties.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "KRTiPhoneSDK/QVSyncWalk.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "tests/KRTiPhoneSDK/sync_fixture.h"

namespace {

using SyncGaps = loopback::LoopbackCommService::SyncGaps;
using SyncFault = loopback::LoopbackCommService::SyncFault;

constexpr uint64_t kFar = uint64_t{1} << 40;

// How a client learns of a version far ahead, how the service answers for versions it does not
// hold, and how the offline phase ends: there is none without a login answer naming messages;
// it ends with false when a stretch was crossed unasked.
enum class Announced { kPush, kNotice, kLoginAnswer, kLoginAnswerAfterJump, kSyncAnswer };
enum class Completion { kNone, kTrue, kFalse };
struct FarCase {
  const char* name;
  Announced announced;
  SyncGaps gaps;
  Completion completion;
  uint64_t ahead = kFar;  // where the numbering jumps to
};

class FarVersion : public MessageSync, public ::testing::WithParamInterface<FarCase> {};

// Every real message arrives once and in order, what lies between them is asked up to 2,000
// versions above the last message, the rest crossed (logged), and what comes later comes live.
TEST_P(FarVersion, EveryRealMessageArrivesOnceInOrderAndTheCrossingIsBounded) {
  const FarCase& c = GetParam();
  comm_->answerSyncGaps(c.gaps);
  comm_->announceByNotice(c.announced == Announced::kNotice);
  if (c.announced == Announced::kLoginAnswer) {
    // The service says its newest version is 2^40; its messages are numbered from 1 and come
    // after the login. Its first answer fails, so that they come before any version is given
    // up (a message whose version was given up would come as a restarted count).
    comm_->fillLoginAnswers([ahead = c.ahead](const std::string&, UserAuthRespInner& answer) {
      answer.set_version(ahead);
      answer.clear_historyver();
    });
    comm_->failSyncAnswers(1, 1, SyncFault::kUndecodable);
    startFigures();
    logIn();
    deliverTexts(1, 12);
  } else if (c.announced == Announced::kLoginAnswerAfterJump) {
    // Five messages, then its numbering jumps; its login answer names the newest (2^40 + 12).
    deliverTexts(1, 5);
    comm_->numberNextFrom(kAccount, c.ahead + 6);
    deliverTexts(6, 12);
    startFigures();
    logIn();
  } else if (c.announced == Announced::kSyncAnswer) {
    // The same, but its login answer counts messages instead.
    deliverTexts(1, 5);
    comm_->numberNextFrom(kAccount, c.ahead + 6);
    deliverTexts(6, 12);
    comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) { answer.set_version(12); });
    startFigures();
    logIn();
  } else {
    logIn();
    deliverTexts(1, 5);
    ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));
    startFigures();
    comm_->numberNextFrom(kAccount, c.ahead + 6);
    deliverTexts(6, 12);
  }
  // Until the last message and the end of the offline phase (which waits for the far version
  // when a login answer announced it).
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= 12 && !facade().isHaveHistory(); }, 1.0, 120));
  recordFigures("");
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, 12));
  expectRequestsKeepTheRule();
  // Every version near a message is asked (three times a page when the answers are 580005 or
  // bring other messages, once when they come without text), the crossing a few dozen runs.
  const std::size_t perPage = c.gaps == SyncGaps::kLeaveOut ? 1 : QVSyncWalk::kGiveUpAfter;
  EXPECT_LE(syncs_, perPage * (QVSyncWalk::kNearSpan / QVSyncWalk::kPage + 70));
  for (const uint64_t told : listener_->offlineCounts) EXPECT_LE(told, QVDevice::kOfflineCountMax);
  // A page of gaps at most, and the delivered rows kept below the delivery position.
  EXPECT_LE(QVMsgVersionDBManager::sharedInstance()->getMessageCount(),
            static_cast<int64_t>(QVMsgVersionDBManager::kGapPage + 100 + QVMsgVersionDBManager::kTrimStep));
  switch (c.completion) {
    case Completion::kNone:
      EXPECT_TRUE(listener_->completions.empty());
      break;
    case Completion::kTrue:
      EXPECT_EQ(listener_->completions, std::vector<bool>{true});
      break;
    case Completion::kFalse:
      EXPECT_EQ(listener_->completions, std::vector<bool>{false});
      break;
  }
  if (c.announced != Announced::kSyncAnswer) {
    EXPECT_TRUE(h().logs().contains("unasked")) << "the crossed stretch is logged";
  }

  deliverTexts(13, 13);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= 13; }));
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, 13));
  EXPECT_EQ(listener_->liveTexts().back(), "m13");
  EXPECT_LE(listener_->completions.size(), 1u);
}

constexpr uint64_t kBillion = 1000000000;

INSTANTIATE_TEST_SUITE_P(
    Announcements, FarVersion,
    ::testing::Values(
        FarCase{"PushNotAvailable", Announced::kPush, SyncGaps::kNotAvailable, Completion::kNone},
        FarCase{"PushLeftOut", Announced::kPush, SyncGaps::kLeaveOut, Completion::kNone},
        FarCase{"PushNextInstead", Announced::kPush, SyncGaps::kNextInstead, Completion::kNone},
        FarCase{"NoticeNotAvailable", Announced::kNotice, SyncGaps::kNotAvailable, Completion::kNone},
        FarCase{"NoticeLeftOut", Announced::kNotice, SyncGaps::kLeaveOut, Completion::kNone},
        FarCase{"NoticeNextInstead", Announced::kNotice, SyncGaps::kNextInstead, Completion::kNone},
        FarCase{"LoginAnswerNotAvailable", Announced::kLoginAnswer, SyncGaps::kNotAvailable, Completion::kFalse},
        FarCase{"LoginAnswerLeftOut", Announced::kLoginAnswer, SyncGaps::kLeaveOut, Completion::kFalse},
        FarCase{"LoginAnswerNextInstead", Announced::kLoginAnswer, SyncGaps::kNextInstead, Completion::kFalse},
        FarCase{"LoginAnswerAfterJumpNotAvailable", Announced::kLoginAnswerAfterJump, SyncGaps::kNotAvailable,
                Completion::kFalse},
        FarCase{"LoginAnswerAfterJumpLeftOut", Announced::kLoginAnswerAfterJump, SyncGaps::kLeaveOut,
                Completion::kFalse},
        FarCase{"LoginAnswerAfterJumpNextInstead", Announced::kLoginAnswerAfterJump, SyncGaps::kNextInstead,
                Completion::kFalse},
        // The answer brings the far messages: no stretch lies between them to cross.
        FarCase{"SyncAnswerNextInstead", Announced::kSyncAnswer, SyncGaps::kNextInstead, Completion::kTrue},
        FarCase{"Push5000AheadNotAvailable", Announced::kPush, SyncGaps::kNotAvailable, Completion::kNone, 5000},
        FarCase{"Notice5000AheadLeftOut", Announced::kNotice, SyncGaps::kLeaveOut, Completion::kNone, 5000},
        FarCase{"LoginAnswerAfterJump5000AheadNextInstead", Announced::kLoginAnswerAfterJump,
                SyncGaps::kNextInstead, Completion::kFalse, 5000},
        FarCase{"NoticeBillionAheadNotAvailable", Announced::kNotice, SyncGaps::kNotAvailable, Completion::kNone,
                kBillion},
        FarCase{"LoginAnswerAfterJumpBillionAheadLeftOut", Announced::kLoginAnswerAfterJump, SyncGaps::kLeaveOut,
                Completion::kFalse, kBillion}),
    [](const ::testing::TestParamInfo<FarCase>& info) { return std::string(info.param.name); });

// Versions at the top of what the version store keeps in order: 64 or 6 versions waiting just
// below 2^63 - 1, answered 580005, are each given up at their third miss, and the walk ends.
class TopOfTheOrder : public MessageSync, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(TopOfTheOrder, EachVersionIsGivenUpAtItsThirdMissAndTheWalkEnds) {
  const uint64_t top = QVMsgVersionDBManager::kVersionMax;
  const uint64_t waiting = GetParam();
  comm_->answerSyncGaps(SyncGaps::kNotAvailable);
  comm_->fillLoginAnswers([&](const std::string&, UserAuthRespInner& answer) {
    answer.set_version(top - waiting);
    answer.clear_historyver();
  });
  listener_->wanted = 0;
  logIn();
  ASSERT_EQ(QVShareData::sharedInstance()->version(), top - waiting);
  ASSERT_TRUE(comm_->announceNewest(kAccount, top));
  ASSERT_TRUE(driveIdle([] { return QVShareData::sharedInstance()->version() == top; }, 1.0, 60));
  const std::size_t asked = syncRequestsSeen();
  h().advance(10);
  settle();
  EXPECT_EQ(syncRequestsSeen(), asked) << "nothing more is asked";
  EXPECT_EQ(asked, QVSyncWalk::kGiveUpAfter * ((waiting + QVSyncWalk::kPage - 1) / QVSyncWalk::kPage));
  std::map<uint64_t, std::size_t> asks;
  for (const auto& answered : comm_->syncAnswers()) {
    for (const uint64_t version : answered.asked) ++asks[version];
  }
  EXPECT_EQ(asks.size(), waiting);
  for (const auto& [version, times] : asks) EXPECT_EQ(times, QVSyncWalk::kGiveUpAfter) << version;
  EXPECT_TRUE(everyRequestIsOneRun());
}

INSTANTIATE_TEST_SUITE_P(Waiting, TopOfTheOrder, ::testing::Values(64, 6));

// A version beyond what the version store keeps in order (2^63 and above) is a fault of the
// server's count: what a notice of one announces up to the top of the order is asked like any
// other version (near the messages, then crossed), what lies above is logged and left out. A
// message that follows comes as a restarted count.
TEST_F(MessageSync, ANoticeBeyondTheOrderTheStoreKeepsAnnouncesUpToItsTop) {
  constexpr uint64_t kTop = QVMsgVersionDBManager::kVersionMax;
  logIn();
  deliverTexts(1, 3);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 3; }));
  ASSERT_TRUE(comm_->announceNewest(kAccount, kTop + 1));
  ASSERT_TRUE(driveIdle([] { return QVShareData::sharedInstance()->version() == kTop; }, 1.0, 120));
  EXPECT_TRUE(h().logs().contains("left out"));
  EXPECT_TRUE(h().logs().contains("unasked")) << "the stretch far from every message is crossed";
  const std::size_t asked = syncRequestsSeen();
  ASSERT_TRUE(comm_->announceNewest(kAccount, UINT64_MAX));
  ASSERT_TRUE(h().pumpUntil([&] { return h().logs().contains(std::to_string(UINT64_MAX)); }, 5));
  h().advance(10);
  settle();
  EXPECT_EQ(syncRequestsSeen(), asked) << "nothing lies below it that was not settled";
  deliverTexts(4, 4);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 4; }));
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, 4));
  expectRequestsKeepTheRule();
  EXPECT_TRUE(listener_->completions.empty());
}

// A login answer beyond the order (2^63, 2^64 - 1, 2^63 + 35) drops nothing: while an offline
// phase is open with versions waiting (a hole, answered 580005, below messages fetched), the
// device logs in again and the answer names one. What waits is asked and delivered, what lies
// up to the top is asked or crossed, and the phase ends once.
class LoginAnswerBeyondTheOrder : public MessageSync, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(LoginAnswerBeyondTheOrder, TheVersionsWaitingAreFetchedAndThePhaseEnds) {
  constexpr uint64_t kTop = QVMsgVersionDBManager::kVersionMax;
  const Stretches held = {{1, 10}, {21, 30}};
  comm_->answerSyncGaps(SyncGaps::kNotAvailable);
  holdStretches(held);
  logIn();
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 10; }));
  ASSERT_TRUE(facade().isHaveHistory());
  ASSERT_TRUE(listener_->completions.empty());
  comm_->fillLoginAnswers([newest = GetParam()](const std::string&, UserAuthRespInner& answer) {
    answer.set_version(newest);
  });
  startFigures();
  logIn();
  ASSERT_TRUE(driveIdle([&] { return !listener_->completions.empty(); }, 1.0, 120));
  recordFigures("");
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), textsOf(held));
  EXPECT_EQ(listener_->completions, std::vector<bool>{false}) << "a stretch was crossed unasked";
  EXPECT_EQ(listener_->completedAfter, std::vector<std::size_t>{20});
  EXPECT_EQ(QVShareData::sharedInstance()->version(), kTop);
  ASSERT_EQ(listener_->offlineCounts.size(), 2u);
  EXPECT_EQ(listener_->offlineCounts[1], static_cast<uint64_t>(QVDevice::kOfflineCountMax));
  EXPECT_TRUE(h().logs().contains("left out"));
  // A request still out at the login is answered after it, and left alone: it counts before.
  expectRequestsKeepTheRule(syncAnswersBeforeTheLastLogin());
}

INSTANTIATE_TEST_SUITE_P(Newest, LoginAnswerBeyondTheOrder,
                         ::testing::Values(uint64_t{1} << 63, UINT64_MAX, (uint64_t{1} << 63) + 35));

// Ten messages just below the top of the order, the history starting below them and the newest
// version 2^63 + 35: the ten arrive, the versions above them up to the top are asked and given
// up, and the phase ends.
class JustBelowTheTop : public MessageSync, public ::testing::WithParamInterface<SyncGaps> {};

TEST_P(JustBelowTheTop, TheTenArriveAndThePhaseEnds) {
  constexpr uint64_t kTop = QVMsgVersionDBManager::kVersionMax;
  comm_->answerSyncGaps(GetParam());
  comm_->numberNextFrom(kAccount, kTop - 73);
  deliverTexts(1, 10);
  comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) {
    answer.set_version((uint64_t{1} << 63) + 35);
    answer.set_historyver(kTop - 74);
  });
  logIn();
  ASSERT_TRUE(driveIdle([&] { return !listener_->completions.empty(); }, 1.0, 60));
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, 10));
  EXPECT_EQ(listener_->completions, std::vector<bool>{true});
  EXPECT_EQ(listener_->offlineCounts, std::vector<uint64_t>{74});
  EXPECT_EQ(QVShareData::sharedInstance()->version(), kTop);
  EXPECT_TRUE(h().logs().contains("left out"));
  expectRequestsKeepTheRule();
}

INSTANTIATE_TEST_SUITE_P(Answers, JustBelowTheTop, everySyncGaps(), syncGapsParamName);

// A device back after a long absence: the login answer names the newest version, the service
// holds a long run of messages ending there (thousands, so that several pages of versions still
// to record hold only messages fetched already) and nothing for a long stretch below it. The walk
// down from the newest fetches them all, the newest included, and the phase ends.
struct AbsenceCase {
  const char* name;
  MessageSync::Stretches held;
  SyncGaps gaps;
};

class LongAbsence : public MessageSync, public ::testing::WithParamInterface<AbsenceCase> {};

TEST_P(LongAbsence, EveryMessageArrivesTheNewestIncludedAndThePhaseEnds) {
  const AbsenceCase& c = GetParam();
  comm_->answerSyncGaps(c.gaps);
  holdStretches(c.held);
  startFigures();
  logIn();
  ASSERT_TRUE(driveIdle([&] { return !listener_->completions.empty(); }, 1.0, 300));
  recordFigures("");
  settle();
  const std::vector<std::string> expected = textsOf(c.held);
  EXPECT_EQ(listener_->arrivalTexts(), expected);
  EXPECT_EQ(listener_->completions, std::vector<bool>{false}) << "a stretch was crossed unasked";
  EXPECT_EQ(listener_->completedAfter, std::vector<std::size_t>{expected.size()});
  EXPECT_TRUE(h().logs().contains("unasked"));
  expectRequestsKeepTheRule();
}

const MessageSync::Stretches kBlockOf3001 = {{1, 5}, {kFar + 6, kFar + 3006}};
const MessageSync::Stretches kBlockOf10000 = {{1, 5}, {kFar + 6, kFar + 10005}};
const MessageSync::Stretches kBlockNear = {{1, 10}, {27010, 30010}};

INSTANTIATE_TEST_SUITE_P(
    Blocks, LongAbsence,
    ::testing::Values(AbsenceCase{"Far3001NotAvailable", kBlockOf3001, SyncGaps::kNotAvailable},
                      AbsenceCase{"Far3001LeftOut", kBlockOf3001, SyncGaps::kLeaveOut},
                      AbsenceCase{"Far3001NextInstead", kBlockOf3001, SyncGaps::kNextInstead},
                      AbsenceCase{"Far10000NotAvailable", kBlockOf10000, SyncGaps::kNotAvailable},
                      AbsenceCase{"Far10000LeftOut", kBlockOf10000, SyncGaps::kLeaveOut},
                      AbsenceCase{"Far10000NextInstead", kBlockOf10000, SyncGaps::kNextInstead},
                      AbsenceCase{"To30010NotAvailable", kBlockNear, SyncGaps::kNotAvailable},
                      AbsenceCase{"To30010LeftOut", kBlockNear, SyncGaps::kLeaveOut},
                      AbsenceCase{"To30010NextInstead", kBlockNear, SyncGaps::kNextInstead}),
    [](const ::testing::TestParamInfo<AbsenceCase>& info) { return std::string(info.param.name); });

// A burst of 3,200 pushes far above the last message, one of them lost on its way (the 3,101st):
// the stretch below the burst is crossed, and the lost one, which the service holds, is fetched
// when delivery reaches it. Every message arrives, once and in order.
class PushBurst : public MessageSync, public ::testing::WithParamInterface<SyncGaps> {};

TEST_P(PushBurst, EveryMessageArrivesThoughOnePushWasLost) {
  comm_->answerSyncGaps(GetParam());
  logIn();
  deliverTexts(1, 5);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));
  startFigures();
  comm_->numberNextFrom(kAccount, kFar + 6);
  deliverTexts(6, 3105);
  comm_->losePushes(true);
  deliverTexts(3106, 3106);
  comm_->losePushes(false);
  deliverTexts(3107, 3205);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= 3205; }, 1.0, 300));
  recordFigures("");
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, 3205));
  EXPECT_TRUE(h().logs().contains("unasked"));
  expectRequestsKeepTheRule();
}

INSTANTIATE_TEST_SUITE_P(Answers, PushBurst, everySyncGaps(), syncGapsParamName);

// A version the server announced stays known until it is fetched or given up by its own answers,
// whatever logins come between. The device holds m1-m5; m6, numbered 2^40, is announced (by a
// login answer or a notice) while its push is lost, and the walk starts crossing towards it.
// Twenty seconds later m7, 100 or 5,000 above it, is lost the same way and the app logs in again
// (the chat screen does on every opening); the relogin's answer names m7. In the control, a
// notice names m7 instead. m6 is asked and every message arrives, once and in order.
struct ReloginCase {
  std::string name;
  bool firstByNotice;
  uint64_t above;  // m7's distance above m6
  SyncGaps gaps;
  bool relogin;
};

std::vector<ReloginCase> reloginCases() {
  std::vector<ReloginCase> cases;
  for (const SyncGaps gaps : {SyncGaps::kNotAvailable, SyncGaps::kLeaveOut, SyncGaps::kNextInstead}) {
    for (const bool byNotice : {false, true}) {
      for (const uint64_t above : {uint64_t{100}, uint64_t{5000}}) {
        cases.push_back({std::string(byNotice ? "Notice" : "LoginAnswer") + "Then" + std::to_string(above) +
                             "AboveByRelogin" + syncGapsName(gaps),
                         byNotice, above, gaps, true});
      }
    }
    cases.push_back({"LoginAnswerThen100AboveByNotice" + syncGapsName(gaps), false, 100, gaps, false});
  }
  return cases;
}

class AnnouncedVersion : public MessageSync, public ::testing::WithParamInterface<ReloginCase> {
 protected:
  // m1-m5 delivered, then m6 numbered 2^40 with its push lost, announced by a login answer or a
  // notice; the clock then runs 20 s while the walk heads for it.
  void announceM6(bool byNotice) {
    logIn();
    deliverTexts(1, 5);
    ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));
    comm_->losePushes(true);
    comm_->numberNextFrom(kAccount, kFar);
    deliverTexts(6, 6);
    if (byNotice) {
      ASSERT_TRUE(comm_->announceNewest(kAccount));
    } else {
      logIn();
    }
    const double start = h().now();
    ASSERT_TRUE(driveIdle([&] { return h().now() - start >= 20; }));
    ASSERT_EQ(listener_->arrivals.size(), 5u) << "still heading for m6";
  }
  // m7, `above` m6, with its push lost.
  void loseM7(uint64_t above) {
    comm_->numberNextFrom(kAccount, kFar + above);
    deliverTexts(7, 7);
  }
  bool asked(uint64_t version) const {
    for (const auto& answered : comm_->syncAnswers()) {
      if (std::find(answered.asked.begin(), answered.asked.end(), version) != answered.asked.end()) return true;
    }
    return false;
  }
};

TEST_P(AnnouncedVersion, StaysKnownAcrossARelogin) {
  const ReloginCase& c = GetParam();
  comm_->answerSyncGaps(c.gaps);
  ASSERT_NO_FATAL_FAILURE(announceM6(c.firstByNotice));
  loseM7(c.above);
  startFigures();
  if (c.relogin) {
    logIn();
  } else {
    ASSERT_TRUE(comm_->announceNewest(kAccount));
  }
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= 7 && !facade().isHaveHistory(); }, 1.0, 120));
  recordFigures("");
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, 7));
  // An offline phase opened by a login answer naming m6 or m7 ends once, after m6 or m7, with a
  // stretch crossed unasked.
  if (!c.firstByNotice || c.relogin) {
    EXPECT_EQ(listener_->completions, std::vector<bool>{false});
  } else {
    EXPECT_TRUE(listener_->completions.empty());
  }
  expectRequestsKeepTheRule(syncAnswersBeforeTheLastLogin());
}

INSTANTIATE_TEST_SUITE_P(Cases, AnnouncedVersion, ::testing::ValuesIn(reloginCases()),
                         [](const ::testing::TestParamInfo<ReloginCase>& info) { return info.param.name; });

// A login answer naming a version below one announced says the server counts afresh below it:
// the announcement is of the old count and forgotten. Here the relogin after m6's announcement
// names 6; the next names m7, and m6's version is not asked.
TEST_F(AnnouncedVersion, ALoginAnswerBelowItForgetsIt) {
  comm_->answerSyncGaps(SyncGaps::kLeaveOut);
  ASSERT_NO_FATAL_FAILURE(announceM6(false));
  comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) { answer.set_version(6); });
  logIn();
  loseM7(100);
  comm_->fillLoginAnswers(nullptr);
  logIn();
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= 6 && !facade().isHaveHistory(); }, 1.0, 120));
  settle();
  std::vector<std::string> expected = texts(1, 5);
  expected.emplace_back("m7");
  EXPECT_EQ(listener_->arrivalTexts(), expected);
  EXPECT_FALSE(asked(kFar)) << "m6's version belongs to the count before";
}

// The service holds 11-30 and 41-60 and none of 1-10 and 31-40; a notice of 60 is all the
// client hears. The empty stretches are given up, each version at its own last try; every
// message the service holds arrives, once and in order.
class GapsBelowANotice : public MessageSync, public ::testing::WithParamInterface<SyncGaps> {};

TEST_P(GapsBelowANotice, EveryHeldMessageArrivesOnceInOrder) {
  comm_->answerSyncGaps(GetParam());
  comm_->numberNextFrom(kAccount, 11);
  deliverTexts(11, 30);
  comm_->numberNextFrom(kAccount, 41);
  deliverTexts(41, 60);
  // Its login answer names no messages.
  comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) { answer.set_version(0); });
  logIn();
  startFigures();
  ASSERT_TRUE(comm_->announceNewest(kAccount));
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= 40; }));
  recordFigures("");
  // Nothing more comes, nor is asked for.
  h().advance(10);
  settle();
  std::vector<std::string> held = texts(11, 30);
  for (std::string& text : texts(41, 60)) held.push_back(std::move(text));
  EXPECT_EQ(listener_->arrivalTexts(), held);
  EXPECT_EQ(QVShareData::sharedInstance()->version(), 60u);
  EXPECT_EQ(syncRequestsSeen(), syncs_);
  EXPECT_LE(syncs_, 12u);
}

INSTANTIATE_TEST_SUITE_P(Answers, GapsBelowANotice, everySyncGaps(), syncGapsParamName);

// Messages waiting at login, more than the guard's minute lets the sync fetch: the app is told
// how many, and every one arrives as an offline message, once and in order.
class Backlog : public MessageSync, public ::testing::WithParamInterface<int> {};

TEST_P(Backlog, TheAppIsToldEveryWaitingMessageAndGetsThemAllOnceInOrder) {
  const int waiting = GetParam();
  deliverTexts(1, waiting);
  startFigures();
  logIn();
  ASSERT_TRUE(driveIdle([&] { return !listener_->completions.empty(); }, 5.0, 240));
  recordFigures("");
  settle();
  EXPECT_EQ(listener_->offlineCounts, std::vector<uint64_t>{static_cast<uint64_t>(waiting)});
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, waiting));
  EXPECT_EQ(listener_->offline.size(), static_cast<std::size_t>(waiting));
  EXPECT_EQ(listener_->completions, std::vector<bool>{true});
  EXPECT_LE(syncs_, static_cast<std::size_t>(waiting / 10 + 10));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Backlog, ::testing::Values(10020, 15000));

// Late in the guard's minute, when the sync has spent what it may of it, the user's burst of
// sends and the logout all go out; the rest of the backlog comes after the next login.
TEST_F(MessageSync, TheUsersBurstAndLogoutGoOutWhateverTheSyncSpent) {
  constexpr int kBacklog = 3000;
  constexpr int kSends = 100;
  ASSERT_TRUE(logInToABacklogUntilTheSyncWaits(kBacklog));
  EXPECT_LT(listener_->arrivals.size(), static_cast<std::size_t>(kBacklog));

  std::vector<SendResult> sent;
  for (int i = 0; i < kSends; ++i) {
    facade().messageManagerImp()->sendMessage(textTo(kPeer, "hello " + std::to_string(i)), {}, into(sent));
  }
  ASSERT_TRUE(h().pumpUntil([&] { return sent.size() == kSends; }, 30)) << "without the clock moving";
  for (const SendResult& result : sent) EXPECT_EQ(result.code, 200) << result.text;
  std::vector<int64_t> logouts;
  facade().logout([&logouts](const QVError& error) { logouts.push_back(error.errorCode()); });
  ASSERT_TRUE(h().pumpUntil([&] { return !logouts.empty(); }, 30));
  EXPECT_EQ(logouts.at(0), 200);
  EXPECT_EQ(framesOf(qvproto::kLogoutType), 1u);

  settle();
  logIn();
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= static_cast<std::size_t>(kBacklog); }, 1.0, 120));
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, kBacklog));
}

// While a backlog is fetched, the user sends five messages every second for two minutes: no
// window of the request guard hands more than its opening request and 300 more to the transport,
// at least 100 of the user's go out in every window, the others are refused with 171144, and the
// backlog still arrives whole.
TEST_F(MessageSync, TheUsersRequestsKeepTheirShareOfEveryWindowWhileABacklogIsFetched) {
  constexpr int kBacklog = 3000;
  constexpr int kSeconds = 120;
  constexpr int kPerSecond = 5;
  deliverTexts(1, kBacklog);
  logIn();
  // The clock reading at which each frame reached the service: the clock moves only once
  // nothing has moved for a moment, every send answered.
  std::vector<double> frameTimes;
  const auto stamp = [&] {
    std::size_t seen = service_->counts().frames;
    for (int still = 0; still < 3;) {
      h().pumpUntil([] { return false; }, 0.02);
      const std::size_t now = service_->counts().frames;
      still = now == seen ? still + 1 : 0;
      seen = now;
    }
    frameTimes.resize(service_->frames().size(), h().now());
  };
  std::vector<SendResult> sent;
  for (int second = 0; second < kSeconds; ++second) {
    for (int i = 0; i < kPerSecond; ++i) {
      facade().messageManagerImp()->sendMessage(textTo(kPeer, "s" + std::to_string(second) + "." + std::to_string(i)),
                                                {}, into(sent));
    }
    const std::size_t answers = static_cast<std::size_t>((second + 1) * kPerSecond);
    ASSERT_TRUE(h().pumpUntil([&] { return sent.size() == answers; }, 30)) << "at " << second;
    stamp();
    h().advance(1.0);
  }
  stamp();

  // The windows as the guard opens them: with the first request more than 60 s after the last
  // opening.
  const auto frames = service_->frames();
  ASSERT_EQ(frames.size(), frameTimes.size());
  struct Window {
    int64_t start = 0;
    std::size_t requests = 0;
    std::size_t users = 0;
  };
  std::vector<Window> windows;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i].decoded) continue;
    const auto second = static_cast<int64_t>(std::floor(frameTimes[i]));
    if (windows.empty() || second - windows.back().start > 60) windows.push_back({second, 0, 0});
    ++windows.back().requests;
    if (frames[i].envelope.type() == qvproto::kSendMessageType) ++windows.back().users;
  }
  ASSERT_GE(windows.size(), 2u);
  for (std::size_t w = 0; w < windows.size(); ++w) {
    SCOPED_TRACE("window " + std::to_string(w));
    EXPECT_LE(windows[w].requests, 301u);
    // Every window the user sent through, to its end.
    if (windows[w].start + 60 < windows.front().start + kSeconds) {
      EXPECT_GE(windows[w].users, 100u);
    }
    RecordProperty("window_" + std::to_string(w) + "_requests", static_cast<int>(windows[w].requests));
    RecordProperty("window_" + std::to_string(w) + "_users", static_cast<int>(windows[w].users));
  }
  std::size_t refused = 0;
  for (const SendResult& result : sent) {
    EXPECT_TRUE(result.code == 200 || result.code == 171144) << result.code;
    refused += result.code == 171144 ? 1 : 0;
  }
  EXPECT_EQ(sent.size() - refused, framesOf(qvproto::kSendMessageType));
  EXPECT_GT(refused, 0u);

  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= static_cast<std::size_t>(kBacklog); }, 1.0, 120));
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, kBacklog));
}

// A login while the guard holds the sync: the new session sends no sync or confirmation of the
// old one, and the backlog still arrives once and in order.
TEST_F(MessageSync, NothingOfASessionIsSentAfterTheNextLogin) {
  constexpr int kBacklog = 3000;
  ASSERT_TRUE(logInToABacklogUntilTheSyncWaits(kBacklog));

  logIn();
  std::size_t login = 0;
  const auto frames = service_->frames();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].decoded && frames[i].envelope.type() == qvproto::kUserAuthType) login = i;
  }
  const uint32_t loginNo = frames[login].envelope.clientno();
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= static_cast<std::size_t>(kBacklog); }, 1.0, 120));
  settle();
  const auto after = service_->frames();
  for (std::size_t i = login + 1; i < after.size(); ++i) {
    const auto& envelope = after[i].envelope;
    if (envelope.type() != qvproto::kSyncMessageType && envelope.type() != qvproto::kConfirmMessageType) continue;
    EXPECT_GT(envelope.clientno(), loginNo) << "type " << envelope.type() << " of the session before";
  }
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, kBacklog));
}

}  // namespace

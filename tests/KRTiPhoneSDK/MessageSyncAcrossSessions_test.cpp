// Message sync across what ends a session: the app's end (told, or killed), another identity's
// login between two of this one's, a logout in the middle of a walk, and a commit of the version
// store's held writes that fails. Every message the service holds arrives once and in order,
// and every request asks one run of consecutive versions, no version more often than its misses
// allow.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/shared.h"
#include "platform/foundation/user_defaults.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "tests/KRTiPhoneSDK/file_writes_fail.h"
#include "tests/KRTiPhoneSDK/sync_fixture.h"

namespace {

using SyncGaps = loopback::LoopbackCommService::SyncGaps;

// The device's last message is m5 (version 5); while it is away, m6 comes at 30,005: the login
// answer names it, far above, and the walk starts its sweep up from m5.
constexpr uint64_t kAwayNewest = 30'005;
// m7, which comes while the app is gone, at 35,005.
constexpr uint64_t kLaterNewest = 35'005;

class SyncSessions : public MessageSync {
 protected:
  // m1-m5 delivered; then, while the device is away, m6 at kAwayNewest. The login answer names
  // it, and the clock runs 20 s while the walk sweeps up towards it.
  void comeBackFromAnAbsence() {
    logIn();
    deliverTexts(1, 5);
    ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));
    comm_->losePushes(true);
    comm_->numberNextFrom(kAccount, kAwayNewest);
    deliverTexts(6, 6);
    logIn();
    const double start = h().now();
    ASSERT_TRUE(driveIdle([&] { return h().now() - start >= 20; }));
    ASSERT_EQ(listener_->arrivals.size(), 5u) << "still sweeping";
  }

  // The app ends (told first, or killed) and starts again as a new process finds the sandbox: a
  // new facade and core over the version store's file and the user defaults on disk. The app's
  // delegate is the same listener, so that its arrivals span both processes.
  void endTheAppAndStartAgain(bool killed) {
    if (!killed) h().terminate();
    QVMsgVersionDBManager::sharedInstance()->endProcessForTest(killed);
    auto& defaults = foundation::UserDefaults::standard();
    if (killed) defaults.reloadForTest();
    foundation::Shared<QVShareData>::reset();
    shutDownFacade();
    h().runUntilIdle();
    defaults.reloadForTest();
    facade().setDelegate(listener_);
  }

  // Every message up to m`last` arrives once, in order, and every request since the last login
  // keeps the rule; with `phaseEndsAfter`, the last offline phase ended after that many messages.
  void expectAllArrivedInOrder(uint64_t last, std::optional<std::size_t> phaseEndsAfter = std::nullopt) {
    ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= last && !facade().isHaveHistory(); }, 1.0, 120));
    settle();
    EXPECT_EQ(listener_->arrivalTexts(), texts(1, last));
    if (phaseEndsAfter) {
      ASSERT_FALSE(listener_->completedAfter.empty());
      EXPECT_EQ(listener_->completedAfter.back(), *phaseEndsAfter);
    }
    expectRequestsKeepTheRule(syncAnswersBeforeTheLastLogin());
  }
};

// What lies between the login that named m6 and the next one, and whether m7 came meanwhile (the
// control: the next login answer names m6 itself).
enum class Between { kTheAppsEnd, AKill, AnotherIdentity };
struct SessionCase {
  std::string name;
  Between between;
  SyncGaps gaps;
  bool m7 = true;
};

class AnnouncedBeforeAnEnd : public SyncSessions, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(AnnouncedBeforeAnEnd, IsAskedAfterIt) {
  const SessionCase& c = GetParam();
  comm_->answerSyncGaps(c.gaps);
  ASSERT_NO_FATAL_FAILURE(comeBackFromAnAbsence());
  switch (c.between) {
    case Between::kTheAppsEnd:
      endTheAppAndStartAgain(false);
      break;
    case Between::AKill:
      endTheAppAndStartAgain(true);
      break;
    case Between::AnotherIdentity:
      ASSERT_NO_FATAL_FAILURE(logInAs(kPeer, "bob-token"));
      break;
  }
  if (c.m7) {
    comm_->numberNextFrom(kAccount, kLaterNewest);
    deliverTexts(7, 7);
  }
  startFigures();
  logIn();
  const uint64_t last = c.m7 ? 7 : 6;
  expectAllArrivedInOrder(last, last);
  recordFigures("");
}

std::vector<SessionCase> sessionCases() {
  std::vector<SessionCase> cases;
  for (const SyncGaps gaps : {SyncGaps::kNotAvailable, SyncGaps::kLeaveOut}) {
    const std::string style = syncGapsName(gaps);
    cases.push_back({"TheAppsEnd" + style, Between::kTheAppsEnd, gaps});
    cases.push_back({"AKill" + style, Between::AKill, gaps});
    cases.push_back({"AnotherIdentity" + style, Between::AnotherIdentity, gaps});
    cases.push_back({"TheAppsEndAndTheNextAnswerNamesIt" + style, Between::kTheAppsEnd, gaps, false});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, AnnouncedBeforeAnEnd, ::testing::ValuesIn(sessionCases()),
                         [](const ::testing::TestParamInfo<SessionCase>& info) { return info.param.name; });

// A logout in the middle of a walk, answered late by the server: nothing more goes on its link,
// neither the sync's requests that come due nor the confirmation of pushes that still arrive
// there; the next login plans afresh and asks no version more often than its misses allow.
TEST_F(SyncSessions, NothingGoesOnALinkAfterItsLogout) {
  comm_->answerSyncGaps(SyncGaps::kNotAvailable);
  logIn();
  deliverTexts(1, 5);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));
  comm_->losePushes(true);
  comm_->numberNextFrom(kAccount, 3000);
  deliverTexts(6, 6);
  comm_->losePushes(false);
  ASSERT_TRUE(comm_->announceNewest(kAccount));
  const double start = h().now();
  ASSERT_TRUE(driveIdle([&] { return h().now() - start >= 5; }));

  comm_->holdLogouts(true);
  std::vector<int64_t> logouts;
  facade().logout([&logouts](const QVError& error) { logouts.push_back(error.errorCode()); });
  ASSERT_TRUE(h().pumpUntil([&] { return framesOf(qvproto::kLogoutType) == 1; }));
  // Pushes the server sends before it ends the session, enough for a confirmation.
  deliverTexts(7, 26);
  const double loggedOut = h().now();
  ASSERT_TRUE(driveIdle([&] { return h().now() - loggedOut >= 10; }));
  comm_->holdLogouts(false);
  ASSERT_TRUE(h().pumpUntil([&] { return !logouts.empty(); }));
  EXPECT_EQ(logouts.at(0), 200);

  const auto frames = service_->frames();
  std::size_t logout = 0;
  while (logout < frames.size() && !(frames[logout].decoded && frames[logout].envelope.type() == qvproto::kLogoutType)) {
    ++logout;
  }
  ASSERT_LT(logout, frames.size());
  for (std::size_t i = logout + 1; i < frames.size(); ++i) {
    EXPECT_NE(frames[i].link, frames[logout].link) << "a request of type " << frames[i].envelope.type()
                                                    << " after the logout on its link";
  }

  logIn();
  expectAllArrivedInOrder(26, 26);
}

// A message that comes during the login's wait, pushed or announced by a notice (its push lost),
// and what a sync request gets for a version the service does not have.
struct ComesDuringTheWait {
  std::string name;
  bool byNotice;
  SyncGaps gaps;
};

const auto kEachWayItComes =
    ::testing::Values(ComesDuringTheWait{"PushedNotAvailable", false, SyncGaps::kNotAvailable},
                      ComesDuringTheWait{"PushedLeftOut", false, SyncGaps::kLeaveOut},
                      ComesDuringTheWait{"AnnouncedNotAvailable", true, SyncGaps::kNotAvailable},
                      ComesDuringTheWait{"AnnouncedLeftOut", true, SyncGaps::kLeaveOut});
std::string caseName(const ::testing::TestParamInfo<ComesDuringTheWait>& info) { return info.param.name; }

// The app logs in again while logged in (a profile save, the login screen, the session list do)
// and the service holds the answer 30 s. Meanwhile m6's push is lost and m7 reaches the new link,
// pushed or announced by a notice. The answer counts only what the service held when it took the
// login (m5): m6 is asked after it and arrives, then m7.
class LateLoginAnswer : public SyncSessions, public ::testing::WithParamInterface<ComesDuringTheWait> {};

TEST_P(LateLoginAnswer, CostsNoMessageThatCameWhileItWaited) {
  const ComesDuringTheWait& c = GetParam();
  comm_->answerSyncGaps(c.gaps);
  logIn();
  deliverTexts(1, 5);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));

  comm_->holdLoginAnswers(true);
  std::vector<int64_t> results;
  facade().login(loginInfo(), [&results](const QVError& error) { results.push_back(error.errorCode()); });
  ASSERT_TRUE(h().pumpUntil([&] { return comm_->logins().size() == 2; }, 10));
  comm_->losePushes(true);
  deliverTexts(6, 6);
  comm_->losePushes(c.byNotice);
  deliverTexts(7, 7);
  comm_->losePushes(false);
  if (c.byNotice) {
    ASSERT_TRUE(comm_->announceNewest(kAccount));
  }
  const double start = h().now();
  ASSERT_TRUE(driveIdle([&] { return h().now() - start >= 30; }));
  EXPECT_TRUE(results.empty()) << "the answer is held";
  EXPECT_EQ(listener_->arrivals.size(), 5u) << "m7 waits for m6";

  comm_->holdLoginAnswers(false);
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 10));
  ASSERT_EQ(results.at(0), 200);
  expectAllArrivedInOrder(7);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateLoginAnswer, kEachWayItComes, caseName);

// The service's count starts again while the app logs in once more: the answer, held 30 s, names
// 99, below the delivery (m5 at 5,000). Meanwhile m6 comes at 2^30 and m7 at 2^40, far apart, m7
// announced by a notice, m6 by a notice or pushed. The answer's clearing takes the old count's
// records, not what the service named after it counted: both are asked, and arrive.
class RestartingLoginAnswer : public SyncSessions, public ::testing::WithParamInterface<ComesDuringTheWait> {};

TEST_P(RestartingLoginAnswer, LeavesWhatCameWhileItWaitedToAsk) {
  const ComesDuringTheWait& c = GetParam();
  constexpr uint64_t kM6 = uint64_t{1} << 30;
  constexpr uint64_t kM7 = uint64_t{1} << 40;
  comm_->answerSyncGaps(c.gaps);
  logIn();
  comm_->numberNextFrom(kAccount, 4996);
  deliverTexts(1, 5);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));

  comm_->holdLoginAnswers(true);
  comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) { answer.set_version(99); });
  comm_->restartCount(kAccount, kM6);
  std::vector<int64_t> results;
  facade().login(loginInfo(), [&results](const QVError& error) { results.push_back(error.errorCode()); });
  ASSERT_TRUE(h().pumpUntil([&] { return comm_->logins().size() == 2; }, 10));
  comm_->fillLoginAnswers(nullptr);
  comm_->losePushes(c.byNotice);
  deliverTexts(6, 6);
  comm_->losePushes(true);
  comm_->numberNextFrom(kAccount, kM7);
  deliverTexts(7, 7);
  comm_->losePushes(false);
  if (c.byNotice) {
    ASSERT_TRUE(comm_->announceNewest(kAccount, kM6));
  }
  ASSERT_TRUE(comm_->announceNewest(kAccount, kM7));
  const double start = h().now();
  ASSERT_TRUE(driveIdle([&] { return h().now() - start >= 30; }));
  EXPECT_TRUE(results.empty()) << "the answer is held";

  comm_->holdLoginAnswers(false);
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 10));
  ASSERT_EQ(results.at(0), 200);
  expectAllArrivedInOrder(7);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestartingLoginAnswer, kEachWayItComes, caseName);

// A user signs out and at once in again (or switches account) on a slow link: the login is asked
// before the logout's answer, which the service holds. The login completes, the logout's
// completion is called once, and the session that follows syncs: messages pushed, and lost,
// afterwards all arrive.
TEST_F(SyncSessions, ALoginRightAfterALogoutCompletesAndSyncs) {
  comm_->answerSyncGaps(SyncGaps::kNotAvailable);
  logIn();
  deliverTexts(1, 5);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));

  comm_->holdLogouts(true);
  std::vector<int64_t> logouts;
  std::vector<int64_t> logins;
  facade().logout([&logouts](const QVError& error) { logouts.push_back(error.errorCode()); });
  facade().login(loginInfo(), [&logins](const QVError& error) { logins.push_back(error.errorCode()); });
  ASSERT_TRUE(h().pumpUntil([&] { return !logins.empty(); }, 10)) << "the login is answered";
  EXPECT_EQ(logins.at(0), 200);
  comm_->holdLogouts(false);
  settle();
  ASSERT_EQ(logouts.size(), 1u);
  EXPECT_EQ(logouts.at(0), 171141) << "the login took its place";
  EXPECT_TRUE(facade().isRegisted());

  comm_->losePushes(true);
  deliverTexts(6, 6);
  comm_->losePushes(false);
  deliverTexts(7, 8);
  expectAllArrivedInOrder(8);
  EXPECT_EQ(logouts.size(), 1u);
}

// A storm of version notices below the login answer's newest, more than the versions said to
// exist may be kept (a cap lowered for the test): the newest stays known, and when a later message
// is pushed far above it, the walk still asks it instead of crossing it.
TEST_F(SyncSessions, AStormOfNoticesBelowTheNewestKeepsItAsked) {
  constexpr std::size_t kCap = 1024;
  constexpr uint64_t kStorm = kCap + 256;
  constexpr uint64_t kNewest = uint64_t{1} << 40;
  lowerTheKnownVersionsCap(kCap);
  comm_->answerSyncGaps(SyncGaps::kLeaveOut);
  logIn();
  deliverTexts(1, 5);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));
  // Messages at 1,000, 1,002 ... and the newest far above them, whose pushes are all lost.
  comm_->losePushes(true);
  std::vector<uint64_t> storm;
  for (uint64_t i = 0; i < kStorm; ++i) {
    storm.push_back(1000 + 2 * i);
    comm_->numberNextFrom(kAccount, storm.back());
    deliverTexts(6 + i, 6 + i);
  }
  comm_->numberNextFrom(kAccount, kNewest);
  deliverTexts(6 + kStorm, 6 + kStorm);
  logIn();
  for (const uint64_t version : storm) ASSERT_TRUE(comm_->announceNewest(kAccount, version));
  comm_->losePushes(false);
  comm_->numberNextFrom(kAccount, kNewest + 5000);
  deliverTexts(7 + kStorm, 7 + kStorm);
  startFigures();
  expectAllArrivedInOrder(7 + kStorm, 6 + kStorm);
  recordFigures("");
}

// The server's count starts again, from 99, while records of the old one wait above the delivery
// (m7 fetched at 5,002 above the lost m6): the client hears it from a notice far below its local
// version, or from a login answer below it. Within the second the version store holds its writes
// for, the app is killed, or a commit of the held writes fails; or the restart's own clearing
// fails to commit (the disk is full; it commits with the held writes once there is room), the app
// saves its settings meanwhile, and is killed before that commit. Nothing of the old count is
// handed over or asked afterwards, and the new count's messages arrive at once (but for n1 after
// a clearing that never reached the disk: the next login's answer, naming it, restarts the count
// itself, and what it names is not fetched).
enum class Restart { kByNotice, kByLoginAnswer };
enum class Then { kKill, kFailedCommit, kItsClearingFailsThenAKill };
struct RestartCase {
  std::string name;
  Restart restart;
  Then then;
};

class RestartedCount : public SyncSessions, public ::testing::WithParamInterface<RestartCase> {
 protected:
  // The next login's answer names `newest`.
  void logInNaming(uint64_t newest) {
    comm_->fillLoginAnswers([newest](const std::string&, UserAuthRespInner& answer) { answer.set_version(newest); });
    logIn();
    comm_->fillLoginAnswers(nullptr);
  }
};

TEST_P(RestartedCount, LeavesNothingOfTheOldCountToHandOverOrAsk) {
  const RestartCase& c = GetParam();
  constexpr uint64_t kNewFirst = 99;
  comm_->answerSyncGaps(SyncGaps::kNotAvailable);
  logIn();
  comm_->numberNextFrom(kAccount, 4996);
  deliverTexts(1, 5);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));
  // The old count's records wait above a hole whose first answer failed: written to the file.
  comm_->losePushes(true);
  deliverTexts(6, 6);
  comm_->losePushes(false);
  comm_->failSyncAnswers(1, 1, loopback::LoopbackCommService::SyncFault::kUndecodable);
  const std::size_t answered = comm_->syncAnswerCount();
  deliverTexts(7, 7);
  ASSERT_TRUE(h().pumpUntil([&] { return comm_->syncAnswerCount() == answered + 1; }, 10));
  settle();
  facade().flushVersionWrites();
  ASSERT_EQ(listener_->arrivals.size(), 5u);

  // The new count's first message, n1, whose push is lost.
  comm_->losePushes(true);
  comm_->restartCount(kAccount, kNewFirst);
  comm_->deliver(kPeer, kAccount, "n1");
  comm_->losePushes(false);
  const bool clearingFails = c.then == Then::kItsClearingFailsThenAKill;
  std::optional<FileWritesFail> full;
  if (clearingFails) full.emplace();
  if (c.restart == Restart::kByNotice) {
    ASSERT_TRUE(comm_->announceNewest(kAccount, kNewFirst));
    ASSERT_TRUE(h().pumpUntil([] { return QVShareData::sharedInstance()->version() == kNewFirst - 1; }, 10));
  } else {
    ASSERT_NO_FATAL_FAILURE(logInNaming(kNewFirst - 1));
  }
  full.reset();
  const std::size_t restarted = comm_->syncAnswerCount();
  if (clearingFails) foundation::UserDefaults::standard().synchronize();
  if (c.then != Then::kFailedCommit) {
    endTheAppAndStartAgain(true);
    ASSERT_NO_FATAL_FAILURE(logInNaming(kNewFirst));
  } else {
    FileWritesFail full;
    QVMsgVersionDBManager::sharedInstance()->commitHeldWrites();
  }
  comm_->deliver(kPeer, kAccount, "n2");

  std::vector<std::string> expected = texts(1, 5);
  if (!clearingFails) expected.push_back("n1");
  expected.push_back("n2");
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= expected.size(); }, 1.0, 60));
  const double end = h().now() + 30;
  ASSERT_TRUE(driveIdle([&] { return h().now() >= end; }));
  EXPECT_EQ(listener_->arrivalTexts(), expected);
  const auto answers = comm_->syncAnswers();
  for (std::size_t i = restarted; i < answers.size(); ++i) {
    for (const uint64_t version : answers[i].asked) EXPECT_LE(version, kNewFirst + 1) << "of the old count";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RestartedCount,
                         ::testing::Values(RestartCase{"ByNoticeThenAKill", Restart::kByNotice, Then::kKill},
                                           RestartCase{"ByNoticeThenAFailedCommit", Restart::kByNotice, Then::kFailedCommit},
                                           RestartCase{"ByLoginAnswerThenAKill", Restart::kByLoginAnswer, Then::kKill},
                                           RestartCase{"ByLoginAnswerThenAFailedCommit", Restart::kByLoginAnswer,
                                                       Then::kFailedCommit},
                                           RestartCase{"ByNoticeWhoseClearingFailsThenAKill", Restart::kByNotice,
                                                       Then::kItsClearingFailsThenAKill},
                                           RestartCase{"ByLoginAnswerWhoseClearingFailsThenAKill",
                                                       Restart::kByLoginAnswer, Then::kItsClearingFailsThenAKill}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

// The held writes of the version store fail to commit (the disk is full) while a record waits
// above a hole: the rows they recorded are lost, the versions are asked again, and every message
// arrives in order, a later push included.
TEST_F(SyncSessions, AFailedCommitOfTheHeldWritesAsksWhatTheyRecordedAgain) {
  logIn();
  deliverTexts(1, 5);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));
  facade().flushVersionWrites();
  // m6 is lost on its way, and the first answer for it fails: m7 waits above the hole, its row
  // and the hole's held.
  comm_->losePushes(true);
  deliverTexts(6, 6);
  comm_->losePushes(false);
  comm_->failSyncAnswers(1, 1, loopback::LoopbackCommService::SyncFault::kUndecodable);
  deliverTexts(7, 7);
  ASSERT_TRUE(h().pumpUntil([&] { return comm_->syncAnswerCount() == 1; }));
  settle();
  ASSERT_TRUE(QVShareData::sharedInstance()->syncMessageVerRequest().empty()) << "the failed answer is taken";
  ASSERT_EQ(listener_->arrivals.size(), 5u) << "m7 waits for the hole";
  {
    FileWritesFail full;
    QVMsgVersionDBManager::sharedInstance()->commitHeldWrites();
  }
  EXPECT_TRUE(h().logs().contains("held rows not written"));
  deliverTexts(8, 8);
  expectAllArrivedInOrder(8);
}

}  // namespace

// Incoming messages and their synchronisation by version: the core's pushes and sync answers
// come straight through its slots, the facade's sync requests reach the loopback service.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "KRTiPhoneSDK/QVSyncWalk.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/json.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"
#include "tests/servicecore/loopback/LoopbackMailbox.h"

namespace {

class IncomingMessages : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    holdSync();
    logIn();
  }

  static uint64_t local() { return QVShareData::sharedInstance()->version(); }
  static std::shared_ptr<QVMsgVersionDBManager> store() { return QVMsgVersionDBManager::sharedInstance(); }
  // The version store's rows as another reader of its file sees them: the committed ones.
  static int64_t rowsOnDisk() {
    const std::string path = QVMsgVersionDBManager::directoryForKey(store()->versionKey()) + "/" +
                             QVMsgVersionDBManager::kFileName;
    sqlite3* db = nullptr;
    int64_t count = -1;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM qvsdk_message_ver_table", -1, &select, nullptr) == SQLITE_OK &&
        sqlite3_step(select) == SQLITE_ROW) {
      count = sqlite3_column_int64(select, 0);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return count;
  }
  // The local version in the user defaults' file, as a restart would read it (without
  // dropping what this process has not written yet).
  static uint64_t versionOnDisk() {
    std::string domain = foundation::Bundle::main().identifier();
    if (domain.empty()) domain = "defaults";
    const auto bytes = foundation::files::read(foundation::files::libraryDir() + "/Preferences/" + domain + ".plist");
    const auto saved = bytes ? foundation::plist::read(*bytes) : std::nullopt;
    return saved ? foundation::unsignedValue(foundation::get(*saved, QVShareData::sharedInstance()->curMsgVerKey())) : 0;
  }

  // Lets the 2-second pause pass on the virtual clock.
  void pause() {
    h().advance(2.0);
    h().runUntilIdle();
  }
};

TEST_F(IncomingMessages, AGapWaitsForItsSyncThenEverythingArrivesInOrder) {
  push(3, record(3, "three"));
  EXPECT_TRUE(listener_->live.empty()) << "the loop stops at version 1, not yet fetched";
  ASSERT_TRUE(waitForSyncRequests(1));
  EXPECT_EQ(syncRequests()[0].versions, "1,2");

  // A request is out: later gaps wait for its answer.
  push(4, record(4, "four"));
  push(7, record(7, "seven"));
  settle();
  EXPECT_EQ(syncRequests().size(), 1u);
  EXPECT_TRUE(listener_->live.empty());

  answerSync(syncRequests()[0].clientNo, 200, syncAnswer({record(1, "one"), record(2, "two")}).c_str());
  EXPECT_EQ(listener_->liveTexts(), (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(local(), 4u);
  ASSERT_TRUE(waitForSyncRequests(2));
  EXPECT_EQ(syncRequests()[1].versions, "5,6");
  answerSync(syncRequests()[1].clientNo, 200, syncAnswer({record(5, "five"), record(6, "six")}).c_str());
  EXPECT_EQ(listener_->liveTexts(),
            (std::vector<std::string>{"one", "two", "three", "four", "five", "six", "seven"}));
  EXPECT_EQ(listener_->live[0]->messageId(), "2016-03-01 10:00:00|1");
}

TEST_F(IncomingMessages, TheSavedVersionNeverPassesAMessageTheAppHasNotHad) {
  auto& defaults = foundation::UserDefaults::standard();
  const std::string key = QVShareData::sharedInstance()->curMsgVerKey();
  const uint64_t saved = defaults.unsignedFor(key);
  qvslot::onReceiveMessage(saved + 1, record(saved + 1, "one").c_str());
  qvslot::onReceiveMessage(saved + 2, record(saved + 2, "two").c_str());
  dispatch::drainManual();  // the parse queue only: the hand-overs still wait on the main loop
  EXPECT_EQ(local(), saved + 2);
  EXPECT_TRUE(listener_->live.empty());
  EXPECT_EQ(defaults.unsignedFor(key), saved) << "a restart now fetches both again";

  h().runUntilIdle();
  EXPECT_EQ(listener_->liveTexts(), (std::vector<std::string>{"one", "two"}));
  // Written in a batch, a moment later, with the version store's rows before it.
  h().advance(QVShareData::kDeliveredVersionWriteSeconds);
  dispatch::drainManual();
  defaults.reloadForTest();  // what a restart reads
  EXPECT_EQ(defaults.unsignedFor(key), saved + 2);
}

// Every way the app can end or leave writes what waits, at once: the held version rows, then
// the saved version.
TEST_F(IncomingMessages, WhatWaitsIsWrittenWhenTheAppLeavesOrEndsAndWhenTheFacadeStops) {
  const struct {
    const char* name;
    std::function<void()> leave;
  } cases[] = {
      {"to the background", [&] { h().enterBackground(); }},
      {"ending", [&] { h().terminate(); }},
      {"the facade stopping", [&] { shutDownFacade(); }},
  };
  facade().flushVersionWrites();
  uint64_t next = versionOnDisk();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++next;
    qvslot::onReceiveMessage(next, record(next, "one more").c_str());
    dispatch::drainManual();
    h().runUntilIdle();
    ASSERT_EQ(local(), next) << "delivered";
    ASSERT_EQ(versionOnDisk(), next - 1) << "the batch's moment has not come";
    ASSERT_LT(rowsOnDisk(), store()->getMessageCount()) << "the version row waits too";
    c.leave();
    EXPECT_EQ(versionOnDisk(), next);
    EXPECT_EQ(rowsOnDisk(), store()->getMessageCount()) << "the version rows are committed";
  }
}

TEST_F(IncomingMessages, ARequestAsksForAtMostTenAndOnlyTheirFirstRun) {
  push(12, record(12, "twelve"));
  ASSERT_TRUE(waitForSyncRequests(1));
  EXPECT_EQ(syncRequests()[0].versions, "1,2,3,4,5,6,7,8,9,10");
  // The answer lacks 4 and 6 to 10: the next version never asked goes at once; those that
  // missed are asked again after the pause, each hole on its own.
  answerSync(syncRequests()[0].clientNo, 200,
             syncAnswer({record(1, "1"), record(2, "2"), record(3, "3"), record(5, "5")}).c_str());
  EXPECT_EQ(listener_->liveTexts(), (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_TRUE(waitForSyncRequests(2));
  EXPECT_EQ(syncRequests()[1].versions, "11");
  answerSync(syncRequests()[1].clientNo, 200, syncAnswer({record(11, "11")}).c_str());
  settle();
  EXPECT_EQ(syncRequests().size(), 2u) << "what missed waits for the pause";
  pause();
  ASSERT_TRUE(waitForSyncRequests(3));
  EXPECT_EQ(syncRequests()[2].versions, "4");
  answerSync(syncRequests()[2].clientNo, 200, syncAnswer({record(4, "4")}).c_str());
  ASSERT_TRUE(waitForSyncRequests(4));
  EXPECT_EQ(syncRequests()[3].versions, "6,7,8,9,10");
  EXPECT_EQ(listener_->liveTexts(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(IncomingMessages, RepeatsAreDroppedAndADifferentDateMeansTheCountRestarted) {
  push(1, record(1, "first", kPeer, kAccount, "d1"));
  push(2, record(2, "second", kPeer, kAccount, "d2"));
  push(2, record(2, "second again", kPeer, kAccount, "d2"));
  push(1, record(1, "first again", kPeer, kAccount, "d1"));
  EXPECT_EQ(listener_->liveTexts(), (std::vector<std::string>{"first", "second"}));

  // Same version, another creation time: the server numbers from the start again.
  push(2, record(2, "new count", kPeer, kAccount, "d9"));
  EXPECT_EQ(listener_->liveTexts(), (std::vector<std::string>{"first", "second", "new count"}));
  EXPECT_EQ(local(), 2u);
}

// A pushed record is this account's by its own fields: to it, to one of its groups, from it (sent
// from another device), or the desk's, which names the desk's own accounts. One to and from
// others came on a link another account's session held: it is neither kept nor handed over, and
// its version counts for nothing here.
TEST_F(IncomingMessages, APushOfAnotherAccountsRecordIsNeitherKeptNorHandedOver) {
  const struct {
    const char* text;
    const char* sender;
    const char* receiver;
    int64_t msgType;
    int64_t deskEvent;
    bool kept;
  } cases[] = {
      {"to it", kPeer, kAccount, 1, 0, true},
      {"to it in capitals", kPeer, "ALICE", 1, 0, true},
      {"to its group", kPeer, "g100", 1, 0, true},
      {"its own from another device", kAccount, kPeer, 1, 0, true},
      {"a system notice", "10089", kAccount, 1, 0, true},
      {"a group command", "g100", kAccount, 9, 0, true},
      {"to the desk", "user7", "KF10000", 1, 3, true},
      {"from the desk", "KF10000", "agent9", 1, 53, true},
      {"to nobody named", kPeer, "", 1, 0, true},
      {"to another account", kPeer, "carol", 1, 0, false},
      {"from another account to another", "carol", kPeer, 1, 0, false},
  };
  std::vector<std::string> handedOver;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const uint64_t version = local() + 1;
    auto record = *foundation::json::parse(MessageTest::record(version, c.text, c.sender, c.receiver));
    record["msgType"] = c.msgType;
    if (c.deskEvent != 0) record["mcmEvent"] = c.deskEvent;
    push(version, foundation::json::compact(record));
    EXPECT_EQ(local(), c.kept ? version : version - 1);
    if (!c.kept) {
      EXPECT_FALSE(store()->getContentOfMessageVer(version)) << "not kept";
      const std::string logged = "onReceiveMessage of another account dropped version=" + std::to_string(version);
      EXPECT_TRUE(h().logs().contains(logged));
    }
    if (c.kept && c.msgType == 1 && c.deskEvent == 0) handedOver.push_back(c.text);
  }
  EXPECT_EQ(listener_->liveTexts(), handedOver);
}

TEST_F(IncomingMessages, APushFarBelowRestartsTheCountAndOneCloseBelowIsCheckedAsARepeat) {
  QVShareData::sharedInstance()->setVersion(100);
  store()->insertIncomingMessageVer(90, 0, record(90, "old", kPeer, kAccount, "d90"));
  push(90, record(90, "old", kPeer, kAccount, "d90"));
  EXPECT_TRUE(listener_->live.empty());
  EXPECT_EQ(local(), 100u);

  store()->insertIntervalBVerIncludeEVer(100, 105);
  push(40, record(40, "restarted"));
  EXPECT_EQ(listener_->liveTexts(), std::vector<std::string>{"restarted"});
  EXPECT_EQ(local(), 40u);
  EXPECT_TRUE(store()->getUnsyncMessage().empty()) << "the old count's gaps are gone";
}

TEST_F(IncomingMessages, ARestartedCountEndsAnOfflinePhaseWaitingForAVersionOfTheOldOne) {
  facade().executeParseLocked([] { QVDevice::current()->onConnectReport(0, 200, "{\"version\":1000}"); });
  h().runUntilIdle();
  ASSERT_TRUE(facade().isHaveHistory());
  QVShareData::sharedInstance()->setVersion(500);
  push(40, record(40, "restarted"));
  EXPECT_EQ(listener_->completions, std::vector<bool>{true});
  EXPECT_EQ(listener_->liveTexts(), std::vector<std::string>{"restarted"});
}

TEST_F(IncomingMessages, AVersionNotAvailableThreeTimesIsGivenUp) {
  push(2, record(2, "two"));
  ASSERT_TRUE(waitForSyncRequests(1));
  answerSync(syncRequests()[0].clientNo, 580005, nullptr);
  h().advance(1.999);
  h().runUntilIdle();
  settle();
  EXPECT_EQ(syncRequests().size(), 1u) << "the next request waits two seconds";
  h().advance(0.001);
  h().runUntilIdle();
  ASSERT_TRUE(waitForSyncRequests(2));
  EXPECT_EQ(QVShareData::sharedInstance()->syncMessageRequestTimes().at(1), 1);
  answerSync(syncRequests()[1].clientNo, 580005, nullptr);
  pause();
  ASSERT_TRUE(waitForSyncRequests(3));
  EXPECT_EQ(syncRequests()[2].versions, "1");
  EXPECT_TRUE(listener_->live.empty());
  answerSync(syncRequests()[2].clientNo, 580005, nullptr);
  EXPECT_EQ(listener_->liveTexts(), std::vector<std::string>{"two"});
  EXPECT_TRUE(store()->getUnsyncMessage().empty());
  EXPECT_TRUE(QVShareData::sharedInstance()->syncMessageRequestTimes().empty());
  pause();
  settle();
  EXPECT_EQ(syncRequests().size(), 3u);
}

// A failed answer, or one that does not bring the version, is asked again after two seconds; a
// 200 answer without any text says the server holds none of them: given up at once.
TEST_F(IncomingMessages, FailedAndEmptyAnswersAreAskedAgainAfterTwoSecondsOneWithoutTextGivesUp) {
  const struct {
    const char* name;
    int32_t reason;
    const char* text;
    bool askedAgain;
  } cases[] = {
      {"another failure", 171139, nullptr, true},
      {"answer not JSON", 200, "{not json", true},
      {"none of them", 200, "{\"messages\":[]}", true},
      {"not available", 580005, nullptr, true},
      {"no text", 200, nullptr, false},
  };
  uint64_t version = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    version += 2;
    const auto before = syncRequests().size();
    push(version, record(version, "after gap"));
    ASSERT_TRUE(waitForSyncRequests(before + 1));
    answerSync(syncRequests().back().clientNo, c.reason, c.text);
    push(version + 1, record(version + 1, "pushed meanwhile"));
    h().advance(1.9);
    h().runUntilIdle();
    settle();
    EXPECT_EQ(syncRequests().size(), before + 1) << "neither at once nor on the next push";
    pause();
    if (c.askedAgain) {
      // The request goes through the core's threads: on a loaded machine it may take longer
      // than a settle.
      ASSERT_TRUE(waitForSyncRequests(before + 2));
      ASSERT_EQ(syncRequests().size(), before + 2);
      EXPECT_EQ(syncRequests().back().versions, std::to_string(version - 1));
      answerSync(syncRequests().back().clientNo, 200, syncAnswer({record(version - 1, "gap")}).c_str());
    } else {
      settle();
      EXPECT_EQ(syncRequests().size(), before + 1) << "not asked again";
    }
    EXPECT_EQ(listener_->live.back()->messageId(), "2016-03-01 10:00:00|" + std::to_string(version + 1));
    ++version;
  }
}

// An answer that does not read is a miss like any other: at the third the version is given up,
// and delivery goes on.
TEST_F(IncomingMessages, AnAnswerThatNeverReadsGivesTheVersionUpAtItsThirdTry) {
  push(2, record(2, "two"));
  for (std::size_t asked = 1; asked <= 3; ++asked) {
    if (asked > 1) pause();
    ASSERT_TRUE(waitForSyncRequests(asked));
    EXPECT_EQ(syncRequests().back().versions, "1");
    EXPECT_TRUE(listener_->live.empty());
    answerSync(syncRequests().back().clientNo, 200, "<html>busy</html>");
  }
  EXPECT_EQ(listener_->liveTexts(), std::vector<std::string>{"two"});
  pause();
  settle();
  EXPECT_EQ(syncRequests().size(), 3u);
}

TEST_F(IncomingMessages, AStoredTextThatDoesNotParseIsFetchedAgainInsteadOfStoppingDelivery) {
  push(1, "not a record");
  EXPECT_TRUE(listener_->live.empty());
  EXPECT_EQ(local(), 0u);
  ASSERT_TRUE(waitForSyncRequests(1));
  EXPECT_EQ(syncRequests()[0].versions, "1");
  answerSync(syncRequests()[0].clientNo, 200, syncAnswer({record(1, "fetched")}).c_str());
  push(2, record(2, "next"));
  EXPECT_EQ(listener_->liveTexts(), (std::vector<std::string>{"fetched", "next"}));
}

TEST_F(IncomingMessages, AContentThatDidNotInflateIsPassedOverOnce) {
  push(3, record(3, "three"));
  ASSERT_TRUE(waitForSyncRequests(1));
  auto unreadable = *foundation::json::parse(record(1, "garbage"));
  unreadable["contentUnreadable"] = 1;
  answerSync(syncRequests()[0].clientNo, 171142,
             syncAnswer({foundation::json::compact(unreadable), record(2, "two")}).c_str());
  EXPECT_EQ(listener_->liveTexts(), (std::vector<std::string>{"two", "three"}));
  pause();
  settle();
  EXPECT_EQ(syncRequests().size(), 1u) << "the unreadable version is not asked for again";
}

TEST_F(IncomingMessages, AVersionNoticeMarksTheNewVersionsAndFetchesThem) {
  QVShareData::sharedInstance()->setVersion(10);
  facade().executeParseLocked([] { QVDevice::current()->onReceiveMessageVersion(13); });
  h().runUntilIdle();
  ASSERT_TRUE(waitForSyncRequests(1));
  EXPECT_EQ(syncRequests()[0].versions, "11,12,13");

  // Notices at or just below the local version change nothing; far below restart the count.
  facade().executeParseLocked([] { QVDevice::current()->onReceiveMessageVersion(10); });
  h().runUntilIdle();
  EXPECT_EQ(local(), 10u);
  QVShareData::sharedInstance()->setVersion(200);
  facade().executeParseLocked([] { QVDevice::current()->onReceiveMessageVersion(149); });
  h().runUntilIdle();
  EXPECT_EQ(local(), 148u);
  EXPECT_EQ(store()->getMessageCount(), 0);
}

// Only the answer to the request out counts, and only on the count it was planned on. While a
// request for 101-110 is out, the count starts afresh (a push far below, or a login whose answer
// names a lower version) and a gap of the new count opens; then a stray answer comes, and the
// late answer of the old request: without text (none of its versions held), or with records of
// the old count, among them versions the new count waits for. Neither stores, delivers or gives
// up anything of the new count, whose gap is asked and delivered.
struct LateCase {
  bool byLogin;
  bool withRecords;
};

class LateAnswers : public IncomingMessages, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateAnswers, ChangeNoCountOfTheNewCountAndGiveNothingUp) {
  const LateCase& c = GetParam();
  QVShareData::sharedInstance()->setVersion(100);
  facade().executeParseLocked([] { QVDevice::current()->onReceiveMessageVersion(120); });
  h().runUntilIdle();
  ASSERT_TRUE(waitForSyncRequests(1));
  ASSERT_EQ(syncRequests()[0].versions, "101,102,103,104,105,106,107,108,109,110");
  const uint32_t old = syncRequests()[0].clientNo;

  if (c.byLogin) {
    comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) { answer.set_version(10); });
    logIn();
  } else {
    push(10, record(10, "ten"));
  }
  ASSERT_EQ(local(), 10u);
  push(13, record(13, "thirteen"));
  const std::size_t arrived = listener_->arrivals.size();
  if (c.withRecords) {
    answerSync(old + 1000, 200, syncAnswer({record(11, "stray eleven"), record(12, "stray twelve")}).c_str());
    answerSync(old, 200,
               syncAnswer({record(11, "old eleven"), record(12, "old twelve"), record(101, "old 101")}).c_str());
  } else {
    answerSync(old + 1000, 200, "x");
    answerSync(old, 200, nullptr);
  }
  settle();
  EXPECT_EQ(local(), 10u) << "nothing of the new count is passed";
  EXPECT_EQ(listener_->arrivals.size(), arrived) << "nothing delivered";
  for (const uint64_t version : {11, 12, 101}) EXPECT_EQ(store()->getContentOfMessageVer(version), std::nullopt);
  ASSERT_EQ(syncRequests().size(), 2u);
  EXPECT_EQ(syncRequests()[1].versions, "11,12");
  answerSync(syncRequests()[1].clientNo, 200, syncAnswer({record(11, "eleven"), record(12, "twelve")}).c_str());
  const std::vector<std::string> newCount = {"eleven", "twelve", "thirteen"};
  std::vector<std::string> live = listener_->liveTexts();
  ASSERT_GE(live.size(), newCount.size());
  EXPECT_EQ(std::vector<std::string>(live.end() - 3, live.end()), newCount);
  EXPECT_EQ(local(), 13u);
  EXPECT_TRUE(h().logs().contains("left alone"));
  EXPECT_FALSE(h().logs().contains("gave up"));
  pause();
  settle();
  EXPECT_EQ(syncRequests().size(), 2u) << "nothing more to ask";
}

INSTANTIATE_TEST_SUITE_P(CountedAfresh, LateAnswers,
                         ::testing::Values(LateCase{true, false}, LateCase{false, false}, LateCase{true, true},
                                           LateCase{false, true}),
                         [](const ::testing::TestParamInfo<LateCase>& info) {
                           return std::string(info.param.byLogin ? "ByALogin" : "ByARestartedCount") +
                                  (info.param.withRecords ? "WithRecords" : "WithoutText");
                         });

// The server announces a version 2^40 ahead and holds 1, 2, 3 (pushed), far - 12 ... far - 8,
// far - 1 and far: every version up to 2,000 above the last message is asked, the stretch beyond
// it crossed by runs of ten at doubling distances up to the version announced, then back down
// from it a run at a time while the runs bring messages; what lies between the runs is given up
// unasked, and logged. Every message held arrives, once and in order.
TEST_F(IncomingMessages, AJumpFarAheadIsAskedTwoThousandDeepThenCrossedByRuns) {
  const uint64_t far = uint64_t{1} << 40;
  const std::set<uint64_t> held = {1, 2, far - 12, far - 11, far - 10, far - 9, far - 8, far - 1, far};
  const auto bound = static_cast<int64_t>(QVMsgVersionDBManager::kGapPage) + 100 +
                     static_cast<int64_t>(QVMsgVersionDBManager::kTrimStep) + 20;
  // Answers the latest request with what the server holds of it (no text when nothing).
  std::size_t answered = 0;
  std::map<uint64_t, std::size_t> asks;
  const auto answerHeld = [&] {
    const SyncRequest request = syncRequests().back();
    answered = syncRequests().size();
    const std::vector<uint64_t> versions = loopback::versionsOf(request.versions);
    ASSERT_FALSE(versions.empty());
    ASSERT_LE(versions.size(), QVSyncWalk::kPage);
    std::vector<std::string> records;
    for (std::size_t i = 0; i < versions.size(); ++i) {
      ASSERT_TRUE(i == 0 || versions[i] == versions[i - 1] + 1) << request.versions << ": one run";
      ++asks[versions[i]];
      if (held.contains(versions[i])) records.push_back(record(versions[i], "v" + std::to_string(versions[i])));
    }
    answerSync(request.clientNo, 200, records.empty() ? nullptr : syncAnswer(records).c_str());
  };
  // Waits for the next request: the request guard lets sync requests go a few each five
  // seconds, and a hole is asked again two seconds after its miss.
  const auto nextAsked = [&] {
    for (int slice = 0; slice < 13; ++slice) {
      if (h().pumpUntil([&] { return syncRequests().size() > answered; }, 0.05)) return true;
      h().advance(5);
    }
    return false;
  };
  facade().executeParseLocked([far] { QVDevice::current()->onReceiveMessageVersion(far); });
  h().runUntilIdle();
  push(far + 1, record(far + 1, "after far"));
  ASSERT_TRUE(nextAsked());
  answerHeld();
  push(3, record(3, "v3"));
  EXPECT_EQ(listener_->liveTexts(), (std::vector<std::string>{"v1", "v2", "v3"}));
  while (nextAsked()) {
    answerHeld();
    ASSERT_LE(store()->getMessageCount(), bound);
  }

  std::vector<std::string> delivered;
  for (const uint64_t version : held) delivered.push_back("v" + std::to_string(version));
  delivered.insert(delivered.begin() + 2, "v3");
  delivered.emplace_back("after far");
  EXPECT_EQ(listener_->liveTexts(), delivered);
  EXPECT_EQ(local(), far + 1);
  for (uint64_t version = 4; version <= 3 + QVSyncWalk::kNearSpan; ++version) {
    ASSERT_TRUE(asks.contains(version)) << version << " lies near a message: asked";
  }
  std::size_t crossing = 0;
  for (const auto& [version, times] : asks) {
    EXPECT_LE(times, QVSyncWalk::kGiveUpAfter) << version;
    if (version > 3 + QVSyncWalk::kNearSpan) ++crossing;
  }
  // Runs at doubling distances up to 2^40, and down from far - 1: a few hundred versions.
  EXPECT_LE(crossing, 50 * QVSyncWalk::kPage);
  EXPECT_TRUE(h().logs().contains("unasked"));
  EXPECT_LE(store()->getMessageCount(), bound);
}

// The offline history through the whole road: messages kept by the service while the account was
// away come as offline messages, then one completion, then live ones.
class OfflineHistory : public MessageTest {};

TEST_F(OfflineHistory, OfflineMessagesThenOneCompletionThenLiveOnes) {
  for (int i = 1; i <= 25; ++i) comm_->deliver(kPeer, kAccount, "offline " + std::to_string(i));
  logIn();
  ASSERT_TRUE(h().pumpUntil([&] { return !listener_->completions.empty(); }, 5));
  settle();
  ASSERT_EQ(listener_->offline.size(), 25u);
  for (std::size_t i = 0; i < 25; ++i) {
    EXPECT_EQ(dynamic_cast<const QVTextMessageBody&>(*listener_->offline[i]->messageBody()).text(),
              "offline " + std::to_string(i + 1));
  }
  EXPECT_EQ(listener_->completions, std::vector<bool>{true});
  EXPECT_TRUE(listener_->live.empty());
  EXPECT_FALSE(facade().isHaveHistory());

  comm_->deliver(kPeer, kAccount, "live");
  ASSERT_TRUE(h().pumpUntil([&] { return !listener_->live.empty(); }, 5));
  EXPECT_EQ(listener_->liveTexts(), std::vector<std::string>{"live"});
  EXPECT_EQ(listener_->completions.size(), 1u);
}

TEST_F(OfflineHistory, OnlyTheNewestWantedAreFetched) {
  for (int i = 1; i <= 8; ++i) comm_->deliver(kPeer, kAccount, std::to_string(i));
  listener_->wanted = 3;
  logIn();
  ASSERT_TRUE(h().pumpUntil([&] { return !listener_->completions.empty(); }, 5));
  settle();
  ASSERT_EQ(listener_->offline.size(), 3u);
  EXPECT_EQ(listener_->offline[0]->messageId(), "2016-03-01 10:00:00|6");
  EXPECT_EQ(listener_->offline[2]->messageId(), "2016-03-01 10:00:00|8");
}

}  // namespace

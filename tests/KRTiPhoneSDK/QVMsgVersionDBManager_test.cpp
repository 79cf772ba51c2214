#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/testing/harness.h"
#include "tests/KRTiPhoneSDK/file_writes_fail.h"

namespace {

// A store of its own in the harness's sandbox, opened for one identity.
class VersionStore : public ::testing::Test {
 protected:
  static constexpr char kKey[] = "loopback-app#alice";

  void SetUp() override { store_.openDatabaseWithUserName(kKey); }

  // Rows as (version, fetched, content), read straight from the file.
  struct Row {
    uint64_t version;
    bool fetched;
    std::optional<std::string> content;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows(const std::string& key = kKey) const {
    std::vector<Row> found;
    const std::string path = QVMsgVersionDBManager::directoryForKey(key) + "/qvsdkiphone.db";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT msgver,isGet,content FROM qvsdk_message_ver_table ORDER BY msgver", -1, &select,
                       nullptr);
    while (select && sqlite3_step(select) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
      found.push_back({static_cast<uint64_t>(sqlite3_column_int64(select, 0)), sqlite3_column_int(select, 1) == 1,
                       text ? std::optional<std::string>(text) : std::nullopt});
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return found;
  }

  testkit::Harness harness_;
  QVMsgVersionDBManager store_;
};

TEST_F(VersionStore, TheFileLivesInTheKeysMd5FolderUnderTheCaches) {
  const std::string folder = foundation::files::cachesDir() + "/" + foundation::crypto::md5Hex(kKey);
  EXPECT_EQ(QVMsgVersionDBManager::directoryForKey(kKey), folder);
  EXPECT_EQ(foundation::crypto::md5Hex(kKey).size(), 32u);
  EXPECT_TRUE(foundation::files::exists(folder + "/qvsdkiphone.db"));
  EXPECT_TRUE(store_.checkTableExist("QVSDK_Message_Ver_Table"));
  EXPECT_EQ(store_.versionKey(), kKey);
}

// A file an earlier build made (the table alone) keeps its rows and its table as they were, and
// gains an index of the gaps, which the earlier build's statements keep up as they write, and a
// table of the versions said to exist, which it leaves alone.
TEST_F(VersionStore, AnEarlierBuildsFileGainsOnlyAnIndexOfTheGapsAndATableOfItsOwn) {
  const std::string key = "loopback-app#earlier";
  const std::string folder = QVMsgVersionDBManager::directoryForKey(key);
  ASSERT_TRUE(foundation::files::createDirectories(folder));
  const std::string path = folder + "/qvsdkiphone.db";
  const auto run = [&path](const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  const std::string table =
      "CREATE TABLE qvsdk_message_ver_table (msgver INTEGER PRIMARY KEY, content TEXT, crc INTEGER, isGet INTEGER "
      "DEFAULT 0, UNIQUE(msgver))";
  run((table + "; INSERT INTO qvsdk_message_ver_table (msgver) VALUES (3);"
               "INSERT INTO qvsdk_message_ver_table (msgver,crc,content,isGet) VALUES (4,0,'four',1);")
          .c_str());

  store_.openDatabaseWithUserName(key);
  EXPECT_EQ(rows(key), (std::vector<Row>{{3, false, std::nullopt}, {4, true, "four"}}));
  EXPECT_EQ(store_.getUnsyncMessage(), std::vector<uint64_t>{3});
  store_.openDatabaseWithUserName(kKey);  // the earlier build takes its file back
  run("INSERT INTO qvsdk_message_ver_table (msgver) VALUES (5);"
      "INSERT OR REPLACE INTO qvsdk_message_ver_table (msgver,crc,content,isGet) VALUES (3,0,'three',1);");
  store_.openDatabaseWithUserName(key);
  EXPECT_EQ(store_.getUnsyncMessage(), std::vector<uint64_t>{5});

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type DESC, name",
                     -1, &select, nullptr);
  std::vector<std::string> schema;
  while (select && sqlite3_step(select) == SQLITE_ROW) {
    schema.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)));
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  ASSERT_EQ(schema.size(), 3u);
  EXPECT_EQ(schema[0].rfind("CREATE TABLE qvsdk_message_ver_known", 0), 0u) << schema[0];
  EXPECT_EQ(schema[1], table) << "the table as it was";
  EXPECT_NE(schema[2].find("WHERE isGet=0"), std::string::npos) << schema[2];
}

TEST_F(VersionStore, AGapStopsTheDeliveryEvenWhenLaterRowsAreFetched) {
  store_.insertIncomingMessageVer(5, 0, "five");
  store_.insertIntervalBVerIncludeEVer(5, 6);
  store_.insertIncomingMessageVer(7, 0, "seven");
  EXPECT_EQ(store_.uploadMessageVer(4), "five");
  EXPECT_EQ(store_.uploadMessageVer(5), std::nullopt);
  EXPECT_EQ(store_.uploadMessageVer(6), "seven");
  EXPECT_EQ(store_.uploadMessageVer(7), std::nullopt);
  EXPECT_EQ(store_.getContentOfMessageVer(6), std::nullopt) << "a row not yet fetched has no content";
  EXPECT_EQ(store_.getContentOfMessageVer(7), "seven");
}

TEST_F(VersionStore, IntervalsAddOnlyMissingRows) {
  const struct {
    bool includeEnd;
    uint64_t b, e;
    std::vector<uint64_t> added;
  } cases[] = {
      {false, 5, 8, {6, 7}}, {true, 5, 8, {6, 7, 8}}, {false, 5, 6, {}}, {true, 5, 5, {}},
      {false, 8, 5, {}},     {true, 8, 5, {}},        {false, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.includeEnd << " " << c.b << " " << c.e);
    store_.clearSDKMessageVerTable();
    store_.insertIncomingMessageVer(7, 0, "seven");
    c.includeEnd ? store_.insertIntervalBVerIncludeEVer(c.b, c.e) : store_.insertIntervalBVerEVer(c.b, c.e);
    std::vector<uint64_t> unsynced = store_.getUnsyncMessage();
    std::vector<uint64_t> expected;
    for (uint64_t v : c.added) {
      if (v != 7) expected.push_back(v);
    }
    EXPECT_EQ(unsynced, expected);
    EXPECT_EQ(store_.getContentOfMessageVer(7), "seven") << "a fetched row keeps its text";
  }
}

TEST_F(VersionStore, AFetchedRecordFillsItsGapAndDeletingGapsSparesFetchedRows) {
  store_.insertIntervalBVerIncludeEVer(0, 4);
  store_.insertIncomingMessageVer(2, 0, "");
  store_.deleteInvalidMessageVer(uint64_t{2});
  store_.deleteInvalidMessageVer(std::string_view("3"));
  store_.deleteInvalidMessageVer(std::string_view("4 OR 1=1"));
  EXPECT_EQ(rows(), (std::vector<Row>{{1, false, std::nullopt}, {2, true, ""}, {4, false, std::nullopt}}));
  store_.deleteAllInvalidMessage();
  EXPECT_EQ(rows(), (std::vector<Row>{{2, true, ""}}));
}

TEST_F(VersionStore, UnsyncedVersionsComeTenAtATimeLowestFirst) {
  store_.insertIntervalBVerIncludeEVer(100, 125);
  EXPECT_EQ(store_.getUnsyncMessageCount(), 25);
  const std::vector<uint64_t> expected{101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
  EXPECT_EQ(store_.getUnsyncMessage(), expected);
}

TEST_F(VersionStore, DeliveryTrimsRowsMoreThanAHundredBelowIt) {
  store_.insertIntervalBVerIncludeEVer(0, 160);
  store_.uploadMessageVer(100);
  EXPECT_EQ(store_.getMessageCount(), 160) << "at 100 nothing is trimmed";
  store_.uploadMessageVer(150);
  EXPECT_EQ(store_.getMessageCount(), 111);
  EXPECT_EQ(rows().front().version, 50u);
}

TEST_F(VersionStore, TheDeliveryLoopTrimsInStepsAndARowWrittenBelowTheBoundIsTrimmedNextTime) {
  store_.insertIntervalBVerIncludeEVer(0, 200);
  store_.trimDeliveredMessageVer(150);
  EXPECT_EQ(rows().front().version, 50u);
  store_.trimDeliveredMessageVer(165);
  EXPECT_EQ(rows().front().version, 50u) << "the bound moved by less than a step";
  store_.trimDeliveredMessageVer(166);
  EXPECT_EQ(rows().front().version, 66u);

  store_.insertIncomingMessageVer(10, 0, "late");
  store_.trimDeliveredMessageVer(167);
  EXPECT_EQ(rows().front().version, 67u) << "a row below the last bound makes the next trim run";

  // Reading rows for delivery trims nothing by itself.
  EXPECT_EQ(store_.uploadMessageRow(300), std::nullopt);
  EXPECT_EQ(rows().front().version, 67u);
}

TEST_F(VersionStore, AGapOfAnyLengthWritesOnePageAndTheRestIsRecordedAPageAtATimeInOrder) {
  const uint64_t far = uint64_t{1} << 40;
  const uint64_t page = QVMsgVersionDBManager::kGapPage;
  store_.insertIncomingMessageVer(far, 0, "far");
  store_.insertIntervalBVerEVer(0, far);
  store_.insertIntervalBVerIncludeEVer(0, far + 5);
  EXPECT_EQ(store_.getMessageCount(), static_cast<int64_t>(page) + 1);
  EXPECT_EQ(store_.getUnsyncMessage().front(), 1u);

  // The first page filled (the server had none of it): the far row still waits for the
  // versions after the page, and the next page is recorded when gaps are asked for.
  for (uint64_t version = 1; version <= page; ++version) store_.deleteInvalidMessageVer(version);
  EXPECT_EQ(store_.uploadMessageRow(0), std::nullopt) << "versions not yet recorded come before it";
  EXPECT_EQ(store_.getUnsyncMessage().front(), page + 1);
  EXPECT_EQ(store_.getUnsyncMessageCount(), static_cast<int64_t>(page));

  // Once delivery has passed them, the rest is no longer to record.
  store_.deleteAllInvalidMessage();
  store_.insertIntervalBVerIncludeEVer(0, far + 5);
  EXPECT_EQ(store_.uploadMessageRow(far - 1)->content, "far");
  store_.deleteAllInvalidMessage();
  EXPECT_EQ(store_.uploadMessageRow(0)->content, "far") << "a login's clearing of gaps forgets the range too";
}

// A stretch ends at the next fetched row or at the next version the server announced, or, with
// neither, above the highest version waiting; giving up a stretch clears what waits in it, of
// the rows, the range still to record and the announcements, and nothing around it.
TEST_F(VersionStore, AStretchEndsAtTheNextVersionHeldOrSaidToBeAndGivingUpClearsOnlyItsOwn) {
  const uint64_t far = uint64_t{1} << 40;
  store_.insertIntervalBVerIncludeEVer(0, far);  // a page of rows, the rest still to record
  store_.noteVersionExists(far);
  store_.insertIncomingMessageVer(far + 2, 0, "after");
  store_.insertIntervalBVerEVer(0, far + 2);
  EXPECT_EQ(store_.gapEndAbove(10), far) << "the announced version";
  store_.noteVersionExists(500);
  EXPECT_EQ(store_.gapEndAbove(10), 500u);
  EXPECT_EQ(store_.gapEndAbove(far), far + 2) << "the fetched row";
  EXPECT_TRUE(store_.anythingWaitsBetween(2000, 3000)) << "still to record";

  // The middle of the stretch: its rows, the range still to record and the announcement in it.
  store_.giveUpVersions(300, far - 1);
  EXPECT_EQ(store_.unsyncBetween(295, 305, 10), (std::vector<uint64_t>{295, 296, 297, 298, 299}));
  EXPECT_FALSE(store_.anythingWaitsBetween(299, far - 1));
  EXPECT_TRUE(store_.anythingWaitsBetween(299, far));
  EXPECT_EQ(store_.gapEndAbove(300), far) << "500 went with the stretch";
  EXPECT_EQ(store_.lowestHeldBetween(0, far + 5), far) << "said to be held";
  EXPECT_EQ(store_.lowestHeldBetween(far + 1, far + 5), far + 2) << "fetched";
  EXPECT_EQ(store_.highestHeldAtMost(far - 1), std::nullopt);
  EXPECT_EQ(store_.highestHeldAtMost(far + 1), far);

  // The sweep's run leaves out what it is told to skip, and a skipped version ends it.
  EXPECT_EQ(store_.firstUnsyncRun([](uint64_t version) { return version < 5; }, 10),
            (std::vector<uint64_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(store_.firstUnsyncRun([](uint64_t version) { return version < 5 || version == 7; }, 10),
            (std::vector<uint64_t>{5, 6}));
  store_.giveUpVersions(1, 299);
  EXPECT_EQ(store_.firstUnsyncRun([](uint64_t) { return false; }, 10), (std::vector<uint64_t>{far, far + 1}));

  store_.insertIntervalBVerIncludeEVer(far + 2, far + 5);
  EXPECT_EQ(store_.gapEndAbove(far + 2), far + 6) << "nothing known above: past the highest waiting";
  const uint64_t generation = store_.gapsGeneration();
  store_.deleteAllInvalidMessage();
  EXPECT_GT(store_.gapsGeneration(), generation) << "a plan on the gaps starts afresh";
  EXPECT_EQ(store_.gapEndAbove(0), far) << "what the server said it holds outlasts the gaps";
  EXPECT_EQ(store_.getMessageCount(), 1);
}

// What the server said it holds outlasts a login's clearing of the gaps, a reopening of the
// identity's file, another identity's file between and the end of the process, however it ends
// (it is written at once, not with the held rows); a restarted count forgets it (a newest version
// below it, a cleared table).
TEST_F(VersionStore, AVersionSaidToExistOutlastsALoginAndTheProcessButNotARestartedCount) {
  const uint64_t far = uint64_t{1} << 40;
  const auto newProcess = [&](bool killed) {
    store_.endProcessForTest(killed);
    store_.holdWrites([] {});
    store_.openDatabaseWithUserName(kKey);
  };
  const struct {
    const char* name;
    std::function<void()> act;
    bool kept;
  } cases[] = {
      {"a login's clearing of the gaps", [&] { store_.deleteAllInvalidMessage(); }, true},
      {"a reopening of the file", [&] { store_.openDatabaseWithUserName(kKey); }, true},
      {"a newest version at it", [&] { store_.forgetKnownVersionsAbove(far); }, true},
      {"a newest version below it", [&] { store_.forgetKnownVersionsAbove(far - 1); }, false},
      {"a cleared table", [&] { store_.clearSDKMessageVerTable(); }, false},
      {"another identity's file",
       [&] {
         store_.openDatabaseWithUserName("loopback-app#bob");
         EXPECT_EQ(store_.lowestHeldBetween(1, far), std::nullopt) << "not bob's";
         store_.openDatabaseWithUserName(kKey);
       },
       true},
      {"the app's end", [&] { newProcess(false); }, true},
      {"a kill", [&] { newProcess(true); }, true},
      {"a kill after a restarted count", [&] {
         store_.clearSDKMessageVerTable();
         store_.commitHeldWrites();
         newProcess(true);
       },
       false},
  };
  store_.holdWrites([] {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store_.clearSDKMessageVerTable();
    store_.noteVersionExists(far);
    c.act();
    EXPECT_EQ(store_.lowestHeldBetween(1, far), c.kept ? std::optional<uint64_t>(far) : std::nullopt);
  }
}

// Announcements far apart are kept one by one, never joined: nothing between two of them is
// held. Past the cap the lowest, which the walk reaches first, and the newest, which ends the last
// stretch, stay; the one below the newest goes, logged. The file holds no more than the cap, which
// a new process reads back.
TEST_F(VersionStore, PastTheCapTheOneBelowTheNewestGoesAndEveryOtherIsHeldAlone) {
  static_assert(QVMsgVersionDBManager::kKnownVersionsMax >= 10000, "many thousands of announcements");
  constexpr std::size_t kCap = 1000;
  store_.setKnownVersionsMaxForTest(kCap);
  const uint64_t newest = uint64_t{1} << 40;
  store_.noteVersionExists(newest);
  std::vector<uint64_t> storm;
  for (uint64_t i = 0; i < kCap; ++i) storm.push_back(1000 + 3 * i + i % 2);
  for (const uint64_t version : storm) store_.noteVersionExists(version);
  EXPECT_TRUE(harness_.logs().contains("left to the crossing"));
  const auto expectAllButTheLastOfTheStormHeldAlone = [&] {
    EXPECT_EQ(store_.knownRangeCount(), kCap);
    EXPECT_EQ(store_.lowestHeldBetween(1, storm[0]), storm[0]);
    for (std::size_t i = 0; i + 2 < storm.size(); ++i) {
      ASSERT_EQ(store_.highestHeldAtMost(storm[i + 1] - 1), storm[i]) << "nothing held between";
    }
    EXPECT_EQ(store_.lowestHeldBetween(storm[storm.size() - 2] + 1, newest), newest) << "the last of the storm went";
  };
  expectAllButTheLastOfTheStormHeldAlone();

  const std::string path = QVMsgVersionDBManager::directoryForKey(kKey) + "/qvsdkiphone.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM qvsdk_message_ver_known", -1, &count, nullptr);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(count, 0), static_cast<int64_t>(kCap));
  sqlite3_finalize(count);
  sqlite3_close(db);

  store_.endProcessForTest(false);
  store_.openDatabaseWithUserName(kKey);
  expectAllButTheLastOfTheStormHeldAlone();
}

// What is forgotten for good is written at once, whatever the held writes are doing: a kill right
// after it (the held rows lost) brings none of it back, nor does a held commit that fails after
// it, nor a failure of its own commit once the disk has room again.
TEST_F(VersionStore, WhatIsForgottenForGoodIsWrittenAtOnce) {
  const uint64_t far = uint64_t{1} << 40;
  const struct {
    const char* name;
    std::function<void()> forget;
    std::vector<Row> left;  // of the old rows 3 (fetched), 4 and 5 (gaps)
    bool knownLeft;
  } forgets[] = {
      {"a restarted count's clearing", [&] { store_.clearSDKMessageVerTable(); }, {}, false},
      {"one that keeps what was named since", [&] { store_.clearSDKMessageVerTable({far}); }, {}, true},
      {"a login's clearing of the gaps", [&] { store_.deleteAllInvalidMessage(); }, {{3, true, "three"}}, true},
      {"a newest below the announced", [&] { store_.forgetKnownVersionsAbove(far - 1); },
       {{3, true, "three"}, {4, false, std::nullopt}, {5, false, std::nullopt}}, false},
  };
  enum class Then { kKill, kFailedHeldCommit, kItsOwnCommitFails };
  for (const auto& c : forgets) {
    for (const Then then : {Then::kKill, Then::kFailedHeldCommit, Then::kItsOwnCommitFails}) {
      SCOPED_TRACE(std::string(c.name) + " then " + std::to_string(static_cast<int>(then)));
      store_.holdWrites(nullptr);
      store_.clearSDKMessageVerTable();
      store_.insertIncomingMessageVer(3, 0, "three");
      store_.insertIntervalBVerIncludeEVer(3, 5);
      store_.noteVersionExists(far);
      int lost = 0;
      store_.holdWrites([] {}, [&lost] { ++lost; });
      store_.insertIncomingMessageVer(1, 0, "one");  // held before it
      if (then == Then::kItsOwnCommitFails) {
        FileWritesFail full;
        c.forget();
      } else {
        c.forget();
      }
      store_.insertIncomingMessageVer(2, 0, "two");  // held after it
      switch (then) {
        case Then::kKill:
          store_.endProcessForTest(true);
          store_.openDatabaseWithUserName(kKey);
          break;
        case Then::kFailedHeldCommit: {
          FileWritesFail full;
          EXPECT_FALSE(store_.commitHeldWrites());
          EXPECT_EQ(lost, 1);
          break;
        }
        case Then::kItsOwnCommitFails:
          EXPECT_GE(lost, 1);
          EXPECT_TRUE(store_.commitHeldWrites()) << "the disk has room again";
          break;
      }
      std::vector<Row> old;
      for (const Row& row : rows()) {
        if (row.version >= 3) old.push_back(row);
      }
      EXPECT_EQ(old, c.left);
      EXPECT_EQ(store_.lowestHeldBetween(far, far), c.knownLeft ? std::optional<uint64_t>(far) : std::nullopt);
      if (then == Then::kItsOwnCommitFails && c.left.empty()) {
        // The held row lost with the commit before the clearing is of the old count too.
        EXPECT_EQ(store_.unsyncBetween(1, 1, 10), std::vector<uint64_t>{});
        EXPECT_EQ(store_.lowestHeldBetween(1, 1), std::nullopt);
      }
    }
  }
}

// A clearing whose commit fails waits for the next commit, and the observer hears it wait; closed
// with its file before a commit succeeds (a reopening while the disk is still full), it is lost
// with it: the file keeps what the clearing took, and a later failed commit does not make it
// again, on another identity's file.
TEST_F(VersionStore, AClearingThatWaitsForItsCommitGoesWithItsFile) {
  using State = QVMsgVersionDBManager::ClearingState;
  constexpr char kOther[] = "loopback-app#bob";
  std::vector<State> heard;
  store_.observeClearings([&heard](State state) { heard.push_back(state); });
  store_.holdWrites([] {});
  store_.openDatabaseWithUserName(kOther);
  store_.insertIncomingMessageVer(7, 0, "seven");
  store_.openDatabaseWithUserName(kKey);
  store_.clearSDKMessageVerTable();
  EXPECT_EQ(heard, (std::vector<State>{State::kAwaitsCommit, State::kWritten})) << "written at once";
  store_.insertIncomingMessageVer(3, 0, "three");
  store_.commitHeldWrites();
  heard.clear();
  {
    FileWritesFail full;
    store_.clearSDKMessageVerTable();
    EXPECT_EQ(heard, std::vector<State>{State::kAwaitsCommit});
    store_.openDatabaseWithUserName(kOther);
  }
  EXPECT_EQ(heard, (std::vector<State>{State::kAwaitsCommit, State::kLost}));
  EXPECT_EQ(rows(), (std::vector<Row>{{3, true, "three"}}));
  store_.openDatabaseWithUserName(kOther);
  store_.insertIncomingMessageVer(8, 0, "eight");
  {
    FileWritesFail full;
    EXPECT_FALSE(store_.commitHeldWrites());
  }
  store_.commitHeldWrites();
  EXPECT_EQ(rows(kOther), (std::vector<Row>{{7, true, "seven"}}));
  EXPECT_EQ(heard.size(), 2u);
}

// A commit of the held writes that fails (here the file cannot grow) loses their rows: what they
// recorded above the delivery is to record again, where the delivery stops, and the version they
// had fetched is said to exist; a plan on the lost rows starts afresh.
TEST_F(VersionStore, AFailedCommitOfTheHeldWritesLeavesWhatTheyRecordedToAsk) {
  store_.insertIncomingMessageVer(5, 0, "five");
  store_.insertIncomingMessageVer(12, 0, "twelve");
  ASSERT_EQ(store_.uploadMessageRow(4)->content, "five");
  store_.holdWrites([] {});
  store_.insertIntervalBVerEVer(5, 9);
  store_.insertIncomingMessageVer(9, 0, "nine");
  const uint64_t generation = store_.gapsGeneration();
  {
    FileWritesFail full;
    store_.commitHeldWrites();
  }
  EXPECT_EQ(rows(), (std::vector<Row>{{5, true, "five"}, {12, true, "twelve"}})) << "the held rows are lost";
  EXPECT_GT(store_.gapsGeneration(), generation);
  EXPECT_EQ(store_.uploadMessageRow(5), std::nullopt) << "the delivery waits for them";
  EXPECT_EQ(store_.lowestHeldBetween(6, 100), 9u) << "fetched once: it exists";
  EXPECT_EQ(store_.unsyncBetween(1, 100, 10), (std::vector<uint64_t>{6, 7, 8, 9}));
  store_.insertIntervalBVerEVer(5, 12);
  EXPECT_EQ(store_.unsyncBetween(1, 100, 10), (std::vector<uint64_t>{6, 7, 8, 9, 10, 11}));
  store_.commitHeldWrites();
  EXPECT_EQ(rows().size(), 8u);
}

// A later interval (a push or a notice after the first) takes in only what no earlier one did:
// versions given up meanwhile stay given up, until the gaps are forgotten (a login).
TEST_F(VersionStore, ALaterIntervalDoesNotOpenVersionsGivenUpAgain) {
  store_.insertIntervalBVerIncludeEVer(0, 30);
  store_.giveUpVersions(11, 20);
  store_.insertIntervalBVerEVer(0, 41);
  EXPECT_EQ(store_.unsyncBetween(1, 50, 50).size(), 30u);
  EXPECT_EQ(store_.unsyncBetween(11, 20, 10), std::vector<uint64_t>{});
  EXPECT_EQ(store_.unsyncBetween(31, 50, 50).front(), 31u);
  store_.deleteAllInvalidMessage();
  store_.insertIntervalBVerIncludeEVer(0, 30);
  EXPECT_EQ(store_.unsyncBetween(11, 20, 10).size(), 10u);
}

// Versions still to record are recorded a page at a time, lowest first, also when the rows
// recorded before them are all left out of a run.
TEST_F(VersionStore, ARunRecordsTheVersionsStillToRecordBelowIt) {
  const uint64_t page = QVMsgVersionDBManager::kGapPage;
  store_.insertIntervalBVerIncludeEVer(0, 3 * page);
  store_.insertIncomingMessageVer(5 * page, 0, "far");
  store_.insertIntervalBVerEVer(4 * page, 5 * page);
  EXPECT_EQ(store_.firstUnsyncRun([page](uint64_t version) { return version <= page; }, 3),
            (std::vector<uint64_t>{page + 1, page + 2, page + 3}));
  EXPECT_EQ(store_.getUnsyncMessageCount(), static_cast<int64_t>(2 * page))
      << "the later interval waits above the versions still to record";
  // Giving up part of the range still to record keeps the rest of it.
  store_.giveUpVersions(2 * page + 1, 2 * page + 10);
  store_.giveUpVersions(1, 2 * page);
  EXPECT_EQ(store_.firstUnsyncRun([](uint64_t) { return false; }, 2),
            (std::vector<uint64_t>{2 * page + 11, 2 * page + 12}));
}

TEST_F(VersionStore, SixtyFourBitVersionsStayExact) {
  const uint64_t big = (uint64_t{1} << 62) + 12345;
  store_.insertIncomingMessageVer(big, 0xFFFFFFFFu, "{\"a\":1}");
  EXPECT_TRUE(store_.isRepeatMessage(big, 0xFFFFFFFFu));
  EXPECT_FALSE(store_.isRepeatMessage(big, 0));
  EXPECT_EQ(store_.uploadMessageVer(big - 1), "{\"a\":1}");
  store_.insertIntervalBVerIncludeEVer(big, big + 2);
  EXPECT_EQ(store_.getUnsyncMessage(), (std::vector<uint64_t>{big + 1, big + 2}));
}

TEST_F(VersionStore, EachIdentityHasItsOwnFileAndAnEmptyKeyKeepsTheOpenOne) {
  store_.insertIncomingMessageVer(1, 0, "alice");
  store_.openDatabaseWithUserName("loopback-app#bob");
  EXPECT_EQ(store_.getContentOfMessageVer(1), std::nullopt);
  store_.insertIncomingMessageVer(1, 0, "bob");
  store_.openDatabaseWithUserName("");
  EXPECT_EQ(store_.versionKey(), "loopback-app#bob");
  EXPECT_EQ(store_.getContentOfMessageVer(1), "bob");
  store_.openDatabaseWithUserName(kKey);
  EXPECT_EQ(store_.getContentOfMessageVer(1), "alice") << "the earlier file is used again";
}

TEST_F(VersionStore, BeforeAnyOpenReadsGiveNothingAndWritesDoNothing) {
  QVMsgVersionDBManager unopened;
  unopened.insertIncomingMessageVer(1, 0, "x");
  EXPECT_EQ(unopened.getContentOfMessageVer(1), std::nullopt);
  EXPECT_EQ(unopened.uploadMessageVer(0), std::nullopt);
  EXPECT_TRUE(unopened.getUnsyncMessage().empty());
  EXPECT_EQ(unopened.getMessageCount(), 0);
}

TEST_F(VersionStore, ClearTableTakesANameNotSql) {
  store_.insertIncomingMessageVer(1, 0, "kept");
  store_.clearTable("qvsdk_message_ver_table; DROP TABLE qvsdk_message_ver_table");
  EXPECT_TRUE(store_.checkTableExist("qvsdk_message_ver_table"));
  EXPECT_EQ(store_.getMessageCount(), 1);
  store_.clearTable("qvsdk_message_ver_table");
  EXPECT_EQ(store_.getMessageCount(), 0);
}

// Held writes: the rows wait in one transaction, seen by the store's own reads but not in the
// file, until a commit, a reopening or the end of holding writes them.
TEST_F(VersionStore, HeldWritesWaitForTheirCommitAndOpenOneBatchAtATime) {
  int batches = 0;
  store_.holdWrites([&batches] { ++batches; });
  store_.insertIncomingMessageVer(5, 0, "five");
  store_.insertIntervalBVerEVer(5, 8);
  store_.markMessageVerUnfetched(5);
  EXPECT_EQ(batches, 1) << "one transaction for the three";
  EXPECT_EQ(store_.getUnsyncMessage(), (std::vector<uint64_t>{5, 6, 7}));
  EXPECT_TRUE(rows().empty()) << "nothing in the file yet";
  store_.commitHeldWrites();
  EXPECT_EQ(rows(), (std::vector<Row>{{5, false, std::nullopt}, {6, false, std::nullopt}, {7, false, std::nullopt}}));

  const struct {
    const char* name;
    std::function<void()> write;
  } ends[] = {
      {"a reopening", [&] { store_.openDatabaseWithUserName(kKey); }},
      {"the end of holding", [&] { store_.holdWrites(nullptr); }},
  };
  uint64_t version = 10;
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    store_.insertIncomingMessageVer(version, 0, "held");
    EXPECT_EQ(rows().size(), 3u + (version - 10));
    end.write();
    EXPECT_EQ(rows().size(), 4u + (version - 10));
    ++version;
  }
  EXPECT_EQ(batches, 3);
  store_.insertIncomingMessageVer(20, 0, "not held");
  EXPECT_EQ(batches, 3);
  EXPECT_EQ(rows().back(), (Row{20, true, "not held"})) << "no longer held: written at once";
}

// Versions far inside a range still to record can be asked for like any other: looking them up
// gives them rows.
TEST_F(VersionStore, VersionsStillToRecordGetTheirRowsWhenLookedUp) {
  const uint64_t far = uint64_t{1} << 40;
  store_.insertIntervalBVerIncludeEVer(0, far);
  const int64_t recorded = store_.getUnsyncMessageCount();
  EXPECT_EQ(store_.unsyncBetween(far - 3, far + 3, 10), (std::vector<uint64_t>{far - 3, far - 2, far - 1, far}));
  EXPECT_EQ(store_.getUnsyncMessageCount(), recorded + 4);
  EXPECT_EQ(store_.unsyncBetween(far / 2, far, 3), (std::vector<uint64_t>{far / 2, far / 2 + 1, far / 2 + 2}));
  store_.giveUpVersions(far / 2, far / 2);
  EXPECT_EQ(store_.unsyncBetween(far / 2, far / 2 + 3, 10), (std::vector<uint64_t>{far / 2 + 1, far / 2 + 2, far / 2 + 3}))
      << "a version given up is not recorded again";
}

// The table orders versions up to 2^63 - 1: runs and look-ups at the top end there, and a version
// above it is not written.
TEST_F(VersionStore, TheTopOfTheOrderEndsEveryLookUp) {
  const uint64_t top = QVMsgVersionDBManager::kVersionMax;
  store_.insertIntervalBVerIncludeEVer(top - 64, UINT64_MAX);
  EXPECT_EQ(store_.getUnsyncMessageCount(), 64);
  EXPECT_TRUE(store_.firstUnsyncRun([](uint64_t) { return true; }, 10).empty()) << "every one skipped: the scan ends";
  EXPECT_EQ(store_.unsyncBetween(top - 1, UINT64_MAX, 10), (std::vector<uint64_t>{top - 1, top}));
  EXPECT_EQ(store_.gapEndAbove(top - 5), top + 1);
  store_.insertIncomingMessageVer(top + 1, 0, "{}");
  store_.noteVersionExists(UINT64_MAX);
  EXPECT_EQ(store_.getMessageCount(), 64);
  EXPECT_EQ(store_.lowestHeldBetween(top, UINT64_MAX), std::nullopt);
  store_.giveUpVersions(top - 63, UINT64_MAX);
  EXPECT_EQ(store_.getUnsyncMessageCount(), 0);
}

}  // namespace

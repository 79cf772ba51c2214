#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/database.h"

// The client's own record of message versions, one SQLite file per login identity: a fetched
// row holds a message record's JSON until the in-order delivery has passed it, a row not yet
// fetched marks a gap for version synchronisation to fill. The file is "qvsdkiphone.db" in the
// folder named by the MD5 hex digest of the identity's version key under the caches folder.
//
// Versions are unsigned 64-bit values stored bit for bit in SQLite's signed integer, so the
// table orders them only up to kVersionMax: a version above it is not written, and bounds above
// it read as kVersionMax. Failures are not reported: a failed write changes nothing, a failed
// read gives nothing. Until the first open every read gives nothing.
//
// Any thread: every operation, the opening included, runs under lock_, so a reopening for
// another identity waits for the statement in flight and no statement ever meets a closed file.
class QVMsgVersionDBManager {
 public:
  static constexpr const char* kTableName = "qvsdk_message_ver_table";
  static constexpr const char* kFileName = "qvsdkiphone.db";
  static constexpr uint64_t kVersionMax = INT64_MAX;

  static std::shared_ptr<QVMsgVersionDBManager> sharedInstance();

  QVMsgVersionDBManager() = default;
  QVMsgVersionDBManager(const QVMsgVersionDBManager&) = delete;
  QVMsgVersionDBManager& operator=(const QVMsgVersionDBManager&) = delete;
  ~QVMsgVersionDBManager();

  // Moves to the identity's file, made with its table when missing. An empty key keeps the
  // file that is open.
  void openDatabaseWithUserName(const std::string& key);
  // The key of the open file ("" before the first open).
  std::string versionKey() const;
  // The folder of a key's file.
  static std::string directoryForKey(std::string_view key);

  // A fetched row: replaces whatever row the version had.
  void insertIncomingMessageVer(uint64_t version, uint32_t crc, const std::string& content);
  // Rows not yet fetched for every version strictly between b and e (and e itself with the
  // second form); rows that exist stay as they are. One transaction. Versions an earlier
  // interval took in are left out (until the gaps are forgotten): they wait already, or were
  // fetched or given up since, and a version given up is not asked for again.
  //
  // A server can announce a version any distance ahead, and a row per version would cost time
  // and disk without bound: at most kGapPage rows are written at once, from the low end. The
  // versions above them are kept as one range still to record; delivery stops at its first
  // version, and getUnsyncMessage records its next page once the recorded gaps are filled. So
  // the versions are still fetched in order, a page at a time, and none is passed over.
  static constexpr uint64_t kGapPage = 1000;
  void insertIntervalBVerEVer(uint64_t b, uint64_t e);
  void insertIntervalBVerIncludeEVer(uint64_t b, uint64_t e);
  // The text of the version's row when it is fetched.
  std::optional<std::string> getContentOfMessageVer(uint64_t version);
  // The text of the lowest row above `version` when that row is fetched (a gap stops the
  // delivery even if later rows are fetched). Then drops every row below version - 100.
  std::optional<std::string> uploadMessageVer(uint64_t version);
  // The same read for the delivery loop, which also needs to know which version it got; it
  // trims nothing: the loop trims once when done (trimDeliveredMessageVer).
  struct Row {
    uint64_t version = 0;
    std::string content;
  };
  std::optional<Row> uploadMessageRow(uint64_t version);
  // Drops the rows below version - 100 once that bound has moved on by kTrimStep since the
  // last trim (so the table keeps 100 to 100 + kTrimStep delivered rows), sparing the
  // delivery a write per message.
  static constexpr uint64_t kTrimStep = 16;
  void trimDeliveredMessageVer(uint64_t version);
  // Turns the version's row back into a gap (not yet fetched, no text), so that the next
  // synchronisation fetches it again.
  void markMessageVerUnfetched(uint64_t version);
  // Drops the version's row when it is not yet fetched; the text form must be all digits.
  void deleteInvalidMessageVer(uint64_t version);
  void deleteInvalidMessageVer(std::string_view version);
  void deleteAllInvalidMessage();
  // Up to the 10 lowest versions not yet fetched, ascending. When none is left, the next page
  // of the range still to record is recorded first.
  std::vector<uint64_t> getUnsyncMessage();

  // Gap bookkeeping for the synchronisation (QVMsgVersionDBManager+Gaps.cpp).
  //
  // A version the server said it holds (a version notice, the newest of a login answer): a
  // gap ends there. Kept with the identity's file (kKnownTableName), written at once, so that
  // the app's end, a login's clearing of the gaps or another identity's login between two of
  // this one's forgets none: one announced before them is still asked after them. Kept until the
  // delivery passes it or it is given up; a restarted count forgets them (the table cleared, or
  // forgetKnownVersionsAbove).
  //
  // Kept as ranges of consecutive versions (each announcement one, but for fetched rows a failed
  // commit lost), never joined across versions not said to exist: an announcement costs the walk
  // what a message at its version costs, however many there are and however far apart. At most
  // kKnownVersionsMax of them, a few megabytes: beyond, the lowest ones, which the walk reaches
  // first, and the highest, which ends the last stretch, stay; the one below the highest goes
  // (logged), its version left to the crossing rule like any other the server did not name. Each
  // announcement, and each forgetting, is written at once.
  static constexpr std::size_t kKnownVersionsMax = 65536;
  static constexpr const char* kKnownTableName = "qvsdk_message_ver_known";
  void noteVersionExists(uint64_t version);
  // The server's newest is `version`: those said to exist above it were of a count it restarted.
  void forgetKnownVersionsAbove(uint64_t version);
  // How many ranges are kept.
  std::size_t knownRangeCount() const;
  // Test side: a lower cap, so that a storm past it stays small.
  void setKnownVersionsMaxForTest(std::size_t max);
  // The first run of consecutive versions not yet fetched, lowest first, leaving out those
  // `skip` names (a skipped version ends the run): at most `limit`. Versions still to record
  // below the run are recorded first, a page at a time.
  std::vector<uint64_t> firstUnsyncRun(const std::function<bool(uint64_t)>& skip, std::size_t limit);
  // The versions in [first, last] not yet fetched, ascending, at most `limit`. Those of them
  // still to record get their rows first (up to `limit` of them), so that they can be asked for
  // and counted like any other.
  std::vector<uint64_t> unsyncBetween(uint64_t first, uint64_t last, std::size_t limit);
  // Versions held: a fetched row, or a version in a range the server said it holds. The lowest in
  // [first, last]; the highest at or below `version`.
  std::optional<uint64_t> lowestHeldBetween(uint64_t first, uint64_t last);
  std::optional<uint64_t> highestHeldAtMost(uint64_t version);
  // Where a stretch running up from above `version` ends: the lowest fetched row or version
  // the server said it holds above it, or, with neither, just above the highest version
  // waiting to be fetched (`version` + 1 when nothing waits above it).
  uint64_t gapEndAbove(uint64_t version);
  // Gives up the versions in [first, last] not yet fetched: their rows go, and so does that
  // part of what is still to record and of the versions said to exist.
  void giveUpVersions(uint64_t first, uint64_t last);
  // Whether a row, or a version still to record, lies in (after, through].
  bool anythingWaitsBetween(uint64_t after, uint64_t through);
  // Counts the times the gap bookkeeping kept in memory was forgotten (a clearing of the
  // table or of its gaps, another file): whoever plans on it starts afresh when it moved.
  uint64_t gapsGeneration() const;
  void clearSDKMessageVerTable();
  // The same for a count the server restarted, but the versions of `announced`, which it named
  // after it counted afresh, stay said to exist (within the cap): one write with the clearing.
  void clearSDKMessageVerTable(const std::set<uint64_t>& announced);
  void updateIncomingMessageVer(uint64_t version, uint32_t crc, const std::string& content);
  bool isRepeatMessage(uint64_t version, uint32_t crc);
  // Empties the named table of the open file (the name is quoted as an identifier).
  void clearTable(std::string_view table);
  int64_t getMessageCount();
  int64_t getUnsyncMessageCount();
  bool checkTableExist(std::string_view table);

  // Held writes, for a delivery that would otherwise commit (and lock and sync) once per
  // message. While holding, every write joins one transaction, begun by the first write after
  // a commit; that write calls `onFirstHeldWrite` (under the store's lock: it may schedule
  // commitHeldWrites(), never call into the store). Reads see the held rows. A crash loses
  // them, and they are fetched again: the saved local version never passes a message the app
  // has not had. Reopening commits first. Null stops holding and commits what is held.
  //
  // What is forgotten for good (a restarted count's clearing, a login's clearing of the gaps, the
  // versions said to exist above a login answer's newest) is not held: it is written at once, as
  // an announcement is, so that no kill brings back what a saved local version has left behind.
  //
  // A commit that fails (a full disk, an I/O error) loses the held rows: every version they
  // recorded above the delivery is recorded again, to be asked, and those fetched among them are
  // kept as said to exist, so that no walk crosses them. A clearing it lost is made again, to be
  // written with the next commit. Then `onLost` is called (under the lock, as `onFirstHeldWrite`):
  // whoever planned on the lost rows plans afresh.
  void holdWrites(std::function<void()> onFirstHeldWrite, std::function<void()> onLost = nullptr);
  // False when the commit failed (and what it lost was recorded again).
  bool commitHeldWrites();
  // Until a clearing's commit succeeds the file holds what it cleared, and a kill brings it back:
  // whatever is saved in step with the clearing (a local version lowered below the old count's
  // rows) waits for it. `observer` hears, under the lock (it must not call into the store), when a
  // clearing starts to wait for its commit, when what waits is written, and when it is lost with
  // the file it was made in (a reopening whose commit failed, the process's end).
  enum class ClearingState { kAwaitsCommit, kWritten, kLost };
  void observeClearings(std::function<void(ClearingState)> observer);

  // Test side: what a process that ends leaves, and what the next one finds. The held writes are
  // committed (an end the app is told of) or lost (a kill), the file is closed and everything in
  // memory forgotten: the next open reads the file as a new process does.
  void endProcessForTest(bool killed);

 private:
  // The first fetched row in [first, last] in that order ("ASC" or "DESC"). Under lock_.
  std::optional<uint64_t> fetchedBetweenLocked(uint64_t first, uint64_t last, std::string_view order);
  // Under lock_.
  bool checkTableExistLocked(std::string_view table);
  void insertIntervalLocked(uint64_t first, uint64_t last);
  // insertIntervalLocked for what no earlier interval took in.
  void insertNewIntervalLocked(uint64_t first, uint64_t last);
  std::vector<uint64_t> lowestUnsyncLocked();
  void deleteInvalidLocked(uint64_t version);
  // Forgets what the ranges still to record and the known versions hold in [first, last].
  void forgetGapsBetweenLocked(uint64_t first, uint64_t last);
  void forgetUnrecordedBetweenLocked(uint64_t first, uint64_t last);
  // Writes rows for up to `limit` of the lowest versions still to record in [first, last].
  void recordBetweenLocked(uint64_t first, uint64_t last, std::size_t limit);
  // Whether every version in [first, last] has a row.
  bool allRowsExistLocked(uint64_t first, uint64_t last);
  // Forgets the gap bookkeeping kept in memory (the ranges still to record), and with
  // `knownToo` the versions said to exist.
  void forgetGapsLocked(bool knownToo);
  // Keeps [first, last] as versions still to record, joined with the ranges it meets.
  void addUnrecordedLocked(uint64_t first, uint64_t last);
  // Keeps the ranges still to record at most kUnrecordedRangesMax.
  void capUnrecordedLocked();
  // Records the next page of the lowest range still to record: false when none is left or
  // the page was not written.
  bool recordNextPageLocked();
  void trimLocked(uint64_t version);
  // A row below this was written since the last trim: the next one must run.
  void noteWriteLocked(uint64_t version);
  // Before every write: opens the held transaction when holding.
  void beginWriteLocked();
  // The held writes recorded rows for [first, last] (fetched ones too, with `fetched`).
  void noteHeldRowsLocked(uint64_t first, uint64_t last, bool fetched);
  bool commitHeldLocked();
  // After a held commit failed: records again what the lost rows recorded (see holdWrites).
  void recoverLostHeldRowsLocked();
  // Commits what is held before the file closes (a reopening, the process's end).
  void commitBeforeClosingLocked();
  // What is forgotten for good (see holdWrites): made and committed on its own, after what was
  // held before it.
  void writeAtOnceLocked(const std::function<void()>& forget);
  // Clearings of the gaps (kGaps) or of everything (kAll), in memory and in the version table,
  // written at once; the table's rows are deleted again after any failed commit until one succeeds.
  // `then` runs inside the same write, after the clearing.
  enum class Clearing { kNone, kGaps, kAll };
  void clearAtOnceLocked(Clearing clearing, const std::function<void()>& then = nullptr);
  void applyClearingLocked(Clearing clearing);
  // Records a clearing made (the greater of it and one still waiting), or, with kNone, what waited
  // written (or lost): the observer hears when that changes whether one waits.
  void setUnwrittenClearingLocked(Clearing clearing, ClearingState settled = ClearingState::kWritten);
  // The known versions' forgetting, committed on its own.
  void forgetKnownAtOnceLocked(uint64_t first, uint64_t last);

  // The ranges said to exist (QVMsgVersionDBManager+Known.cpp), mirrored row for row in the
  // file's kKnownTableName.
  void loadKnownLocked();
  // Adds [first, last], joined with the ranges it meets or touches, within the cap.
  void addKnownLocked(uint64_t first, uint64_t last);
  // Adds the version, unless beyond the order or held already: true when it was added.
  bool noteVersionExistsLocked(uint64_t version);
  void capKnownLocked();
  void forgetKnownBetweenLocked(uint64_t first, uint64_t last);
  void forgetAllKnownLocked();
  void putKnownLocked(uint64_t first, uint64_t last);
  std::map<uint64_t, uint64_t>::iterator eraseKnownLocked(std::map<uint64_t, uint64_t>::iterator range);
  // Writes the whole of known_ to the file again.
  void rewriteKnownLocked();
  // The range that holds `version`, or known_.end().
  std::map<uint64_t, uint64_t>::const_iterator knownRangeHolding(uint64_t version) const;

  mutable std::mutex lock_;  // guards everything below, and every use of the file
  std::unique_ptr<store::Database> dataBasequeue_;  // null until a file opens
  std::string versionKey_;
  uint64_t trimmedBelow_ = 0;  // no row below this since the last trim (0: unknown)
  // Versions known to exist that have no row yet (see kGapPage): disjoint ranges, first to
  // last, at most kUnrecordedRangesMax. Kept in memory only: a login answer, which clears
  // every gap, announces them again.
  static constexpr std::size_t kUnrecordedRangesMax = 64;
  std::map<uint64_t, uint64_t> unrecorded_;
  // Said to exist: disjoint ranges, first to last, none touching another; at most knownMax_.
  std::map<uint64_t, uint64_t> known_;
  std::size_t knownMax_ = kKnownVersionsMax;
  bool knownInMemoryOnly_ = false;  // while set, known_ changes in memory only (it is read, or rewritten whole)
  uint64_t intervalsThrough_ = 0;  // the highest version an interval took in; in memory too
  uint64_t deliveredThrough_ = 0;  // the last version the delivery passed (uploadMessageRow)
  uint64_t gapsGeneration_ = 0;
  std::function<void()> onFirstHeldWrite_;  // set while holding
  std::function<void()> onHeldWritesLost_;
  bool inHeldTransaction_ = false;
  Clearing unwrittenClearing_ = Clearing::kNone;  // made, not yet committed
  std::function<void(ClearingState)> clearingObserver_;
  // What the held transaction recorded: the span of its rows, and the versions it fetched.
  std::optional<std::pair<uint64_t, uint64_t>> heldRows_;
  std::map<uint64_t, uint64_t> heldFetched_;
};

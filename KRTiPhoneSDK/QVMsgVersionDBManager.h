#pragma once

#include <cstdint>
#include <functional>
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
// Versions are unsigned 64-bit values stored bit for bit in SQLite's signed integer; ordering
// holds for versions below 2^63. Failures are not reported: a failed write changes nothing, a
// failed read gives nothing. Until the first open every read gives nothing.
//
// Any thread: every operation, the opening included, runs under lock_, so a reopening for
// another identity waits for the statement in flight and no statement ever meets a closed file.
class QVMsgVersionDBManager {
 public:
  static constexpr const char* kTableName = "qvsdk_message_ver_table";
  static constexpr const char* kFileName = "qvsdkiphone.db";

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
  // second form); rows that exist stay as they are. One transaction.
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

  // A version the server said it holds (a version notice, the newest of a login answer): a
  // gap ends there. Kept in memory until the delivery passes it, at most kKnownVersionsMax of
  // them (the lowest, which end the nearest gaps).
  static constexpr std::size_t kKnownVersionsMax = 1024;
  void noteVersionExists(uint64_t version);
  // The top of the gap that goes on above `version`: the version below the next fetched row,
  // or the next noted version when that comes first, or, with neither, the highest version not
  // yet fetched. Nothing when no version between is waiting to be fetched.
  std::optional<uint64_t> gapTopAbove(uint64_t version);
  // Gives up every version up to `version` not yet fetched: their rows go, and so does that
  // part of the range still to record.
  void giveUpVersionsThrough(uint64_t version);
  // A gap whose lowest versions the server did not have is searched from its top down, a page
  // at a time, while pages bring messages (QVDevice+Sync). The search is part of the gap
  // bookkeeping kept in memory: it ends when the gaps are forgotten.
  struct GapSearch {
    uint64_t floor = 0;  // the lowest version the search may ask
    uint64_t top = 0;    // the highest version of the next page to ask
    uint64_t found = 0;  // the lowest version a page brought; 0 while none did
  };
  std::optional<GapSearch> gapSearch() const;
  void setGapSearch(std::optional<GapSearch> search);
  void clearSDKMessageVerTable();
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
  void holdWrites(std::function<void()> onFirstHeldWrite);
  void commitHeldWrites();

 private:
  // Under lock_.
  bool checkTableExistLocked(std::string_view table);
  void insertIntervalLocked(uint64_t first, uint64_t last);
  std::vector<uint64_t> lowestUnsyncLocked();
  void deleteInvalidLocked(uint64_t version);
  // Forgets what the range still to record and the known versions hold up to `version`.
  void forgetGapsThroughLocked(uint64_t version);
  // Forgets the gap bookkeeping kept in memory (the range still to record, the known versions,
  // the search).
  void forgetGapsLocked();
  void trimLocked(uint64_t version);
  // A row below this was written since the last trim: the next one must run.
  void noteWriteLocked(uint64_t version);
  // Before every write: opens the held transaction when holding.
  void beginWriteLocked();
  void commitHeldLocked();

  mutable std::mutex lock_;  // guards everything below, and every use of the file
  std::unique_ptr<store::Database> dataBasequeue_;  // null until a file opens
  std::string versionKey_;
  uint64_t trimmedBelow_ = 0;  // no row below this since the last trim (0: unknown)
  // Versions known to exist that have no row yet (see kGapPage); kept in memory only: a login
  // answer, which clears every gap, announces them again.
  struct VersionRange {
    uint64_t first = 0;
    uint64_t last = 0;
  };
  std::optional<VersionRange> unrecorded_;
  std::set<uint64_t> knownVersions_;  // noteVersionExists; in memory like unrecorded_
  std::optional<GapSearch> gapSearch_;
  std::function<void()> onFirstHeldWrite_;  // set while holding
  bool inHeldTransaction_ = false;
};

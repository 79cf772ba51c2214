#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVMsgVersionRows.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/foundation/text.h"
#include "platform/foundation/value.h"
#include "platform/store/database.h"
#include "platform/store/result_set.h"

namespace {

constexpr const char* kVersionTableColumns =
    "msgver INTEGER PRIMARY KEY, content TEXT, crc INTEGER, isGet INTEGER DEFAULT 0, UNIQUE(msgver)";
constexpr const char* kUnfetchedIndex =
    "CREATE INDEX IF NOT EXISTS qvsdk_message_ver_unfetched ON %@ (msgver) WHERE isGet=0";
constexpr const char* kKnownTable = "CREATE TABLE IF NOT EXISTS %@ (fromver INTEGER PRIMARY KEY, tover INTEGER NOT NULL)";
// Rows kept below the delivery position.
constexpr uint64_t kVersionRowsKept = 100;
constexpr int64_t kUnsyncBatch = 10;

using qvversionrows::versionOfColumn;
using qvversionrows::versionTableSql;
using qvversionrows::versionValue;

// The content of the first row (msgver, isGet, content) when it is fetched.
std::optional<std::string> fetchedContent(store::ResultSet& select) {
  if (!select.next() || select.longLongIntForColumn(1) != 1) return std::nullopt;
  return select.stringForColumn(2);
}

}  // namespace

std::shared_ptr<QVMsgVersionDBManager> QVMsgVersionDBManager::sharedInstance() {
  // Never destroyed: the parse queue may still use it while the process exits.
  static const auto* const store = new std::shared_ptr<QVMsgVersionDBManager>(std::make_shared<QVMsgVersionDBManager>());
  return *store;
}

QVMsgVersionDBManager::~QVMsgVersionDBManager() {
  std::lock_guard lock(lock_);
  commitHeldLocked();
}

void QVMsgVersionDBManager::holdWrites(std::function<void()> onFirstHeldWrite, std::function<void()> onLost) {
  std::lock_guard lock(lock_);
  if (!onFirstHeldWrite) commitHeldLocked();
  onFirstHeldWrite_ = std::move(onFirstHeldWrite);
  onHeldWritesLost_ = std::move(onLost);
}

bool QVMsgVersionDBManager::commitHeldWrites() {
  std::lock_guard lock(lock_);
  return commitHeldLocked();
}

void QVMsgVersionDBManager::observeClearings(std::function<void(ClearingState)> observer) {
  std::lock_guard lock(lock_);
  clearingObserver_ = std::move(observer);
}

void QVMsgVersionDBManager::setUnwrittenClearingLocked(Clearing clearing, ClearingState settled) {
  const bool waited = unwrittenClearing_ != Clearing::kNone;
  unwrittenClearing_ = clearing == Clearing::kNone ? Clearing::kNone : std::max(unwrittenClearing_, clearing);
  const bool waits = unwrittenClearing_ != Clearing::kNone;
  if (waits == waited || !clearingObserver_) return;
  clearingObserver_(waits ? ClearingState::kAwaitsCommit : settled);
}

void QVMsgVersionDBManager::beginWriteLocked() {
  if (!onFirstHeldWrite_ || inHeldTransaction_ || !dataBasequeue_) return;
  if (!dataBasequeue_->beginTransaction()) return;  // the write then commits by itself
  inHeldTransaction_ = true;
  heldRows_.reset();
  heldFetched_.clear();
  onFirstHeldWrite_();
}

void QVMsgVersionDBManager::noteHeldRowsLocked(uint64_t first, uint64_t last, bool fetched) {
  if (!inHeldTransaction_) return;
  heldRows_ = heldRows_ ? std::pair{std::min(heldRows_->first, first), std::max(heldRows_->second, last)}
                        : std::pair{first, last};
  if (!fetched) return;
  // Fetched versions mostly come one above the other: kept as ranges.
  const auto [from, to] = qvversionrows::takeRangesTouching(heldFetched_, first, last,
                                                            [this](auto range) { return heldFetched_.erase(range); });
  heldFetched_[from] = to;
}

bool QVMsgVersionDBManager::commitHeldLocked() {
  if (!inHeldTransaction_) return true;
  inHeldTransaction_ = false;
  if (!dataBasequeue_ || dataBasequeue_->commit()) {
    setUnwrittenClearingLocked(Clearing::kNone);
    return true;
  }
  foundation::log("Version database: held rows not written; what they recorded is asked for again.");
  dataBasequeue_->rollback();
  recoverLostHeldRowsLocked();
  if (onHeldWritesLost_) onHeldWritesLost_();
  return false;
}

void QVMsgVersionDBManager::commitBeforeClosingLocked() {
  commitHeldLocked();
  // The commit failed: what it made again goes with the file, and a clearing still waiting with it.
  if (inHeldTransaction_) {
    inHeldTransaction_ = false;
    dataBasequeue_->rollback();
  }
  setUnwrittenClearingLocked(Clearing::kNone, ClearingState::kLost);
}

void QVMsgVersionDBManager::writeAtOnceLocked(const std::function<void()>& forget) {
  // What was held before goes first, so that the forgetting is not lost with it; and the
  // forgetting comes after whatever a failure of that commit recorded again, forgetting that too.
  commitHeldLocked();
  forget();
  commitHeldLocked();
}

void QVMsgVersionDBManager::clearAtOnceLocked(Clearing clearing, const std::function<void()>& then) {
  writeAtOnceLocked([this, clearing, &then] {
    forgetGapsLocked(clearing == Clearing::kAll);
    setUnwrittenClearingLocked(clearing);
    applyClearingLocked(clearing);
    if (then) then();
  });
}

void QVMsgVersionDBManager::applyClearingLocked(Clearing clearing) {
  if (!dataBasequeue_ || clearing == Clearing::kNone) return;
  beginWriteLocked();
  const bool done = dataBasequeue_->executeUpdate(
      versionTableSql(clearing == Clearing::kAll ? "DELETE FROM %@" : "DELETE FROM %@ WHERE isGet=0"));
  // Outside a held transaction the statement was its own.
  if (done && !inHeldTransaction_) setUnwrittenClearingLocked(Clearing::kNone);
}

void QVMsgVersionDBManager::recoverLostHeldRowsLocked() {
  // Below the delivery nothing is wanted again: the rows it passed (and gaps the rollback brought
  // back there) go. Above it, what the rows recorded is to record again, where delivery stops
  // until it is; what they had fetched is said to exist, so that no walk crosses it unasked.
  const uint64_t above = deliveredThrough_;
  trimmedBelow_ = 0;
  if (heldRows_ && heldRows_->second > above) {
    addUnrecordedLocked(std::max(heldRows_->first, above + 1), heldRows_->second);
  }
  knownInMemoryOnly_ = true;
  for (const auto& [first, last] : heldFetched_) {
    if (last > above) addKnownLocked(std::max(first, above + 1), last);
  }
  knownInMemoryOnly_ = false;
  // The rollback brought back what the held writes had forgotten of the known ranges too: the
  // file gets them all again, once.
  rewriteKnownLocked();
  beginWriteLocked();
  dataBasequeue_->executeUpdate(versionTableSql("DELETE FROM %@ WHERE isGet=0 AND msgver<=?"), {versionValue(above)});
  // A clearing the rollback undid is made again: what it forgot stays forgotten.
  applyClearingLocked(unwrittenClearing_);
  // Whoever planned on the lost rows plans afresh.
  ++gapsGeneration_;
}

void QVMsgVersionDBManager::endProcessForTest(bool killed) {
  std::lock_guard lock(lock_);
  if (killed && inHeldTransaction_) {
    inHeldTransaction_ = false;
    if (dataBasequeue_) dataBasequeue_->rollback();
  }
  commitBeforeClosingLocked();
  onFirstHeldWrite_ = nullptr;
  dataBasequeue_.reset();
  versionKey_.clear();
  trimmedBelow_ = 0;
  unrecorded_.clear();
  known_.clear();
  intervalsThrough_ = 0;
  deliveredThrough_ = 0;
  ++gapsGeneration_;
}

std::string QVMsgVersionDBManager::directoryForKey(std::string_view key) {
  return foundation::files::cachesDir() + "/" + foundation::crypto::md5Hex(key);
}

void QVMsgVersionDBManager::openDatabaseWithUserName(const std::string& key) {
  if (key.empty()) return;
  const std::string directory = directoryForKey(key);
  if (!foundation::files::createDirectories(directory)) foundation::log("Create Database Directory Failed.");
  foundation::log("%s", directory);

  std::lock_guard lock(lock_);
  commitBeforeClosingLocked();
  // The versions said to exist are the identity's own: read from its file below.
  forgetGapsLocked(false);
  known_.clear();
  deliveredThrough_ = 0;
  versionKey_ = key;
  trimmedBelow_ = 0;
  dataBasequeue_.reset();
  auto database = std::make_unique<store::Database>(directory + "/" + kFileName);
  if (!database->open()) return;
  // Versions can always be fetched again from the service; delivery should not wait for the disk.
  if (!database->useWriteAheadLog()) foundation::log("Version database keeps its rollback journal.");
  dataBasequeue_ = std::move(database);
  if (!checkTableExistLocked(kTableName)) {
    dataBasequeue_->executeUpdate(std::string("CREATE TABLE ") + kTableName + " (" + kVersionTableColumns + ")");
  }
  // The gaps, in order: every look-up for what to fetch reads them alone, not the messages
  // fetched among them (a block of those can be a million rows long). Only added to the file:
  // a build without it reads and writes the table as before.
  dataBasequeue_->executeUpdate(versionTableSql(kUnfetchedIndex));
  // Only added to the file too.
  dataBasequeue_->executeUpdate(qvversionrows::knownTableSql(kKnownTable));
  loadKnownLocked();
}

std::string QVMsgVersionDBManager::versionKey() const {
  std::lock_guard lock(lock_);
  return versionKey_;
}

void QVMsgVersionDBManager::insertIncomingMessageVer(uint64_t version, uint32_t crc, const std::string& content) {
  if (version > kVersionMax) return;
  std::lock_guard lock(lock_);
  if (!dataBasequeue_) return;
  noteWriteLocked(version);
  beginWriteLocked();
  noteHeldRowsLocked(version, version, true);
  dataBasequeue_->executeUpdate(versionTableSql("INSERT OR REPLACE INTO %@ (msgver,crc,content,isGet) VALUES (?,?,?,1)"),
                                {versionValue(version), foundation::Value(crc), foundation::Value(content)});
}

void QVMsgVersionDBManager::insertIntervalBVerEVer(uint64_t b, uint64_t e) {
  e = std::min(e, kVersionMax + 1);
  if (e == 0 || b >= e - 1) return;
  std::lock_guard lock(lock_);
  insertNewIntervalLocked(b + 1, e - 1);
}

void QVMsgVersionDBManager::insertIntervalBVerIncludeEVer(uint64_t b, uint64_t e) {
  e = std::min(e, kVersionMax);
  if (b >= e) return;
  std::lock_guard lock(lock_);
  insertNewIntervalLocked(b + 1, e);
}

void QVMsgVersionDBManager::insertNewIntervalLocked(uint64_t first, uint64_t last) {
  // What an earlier interval took in is recorded already, fetched or given up since.
  first = std::max(first, intervalsThrough_ + 1);
  if (first > last) return;
  // Rows are written from the low end: above versions still to record, these wait their turn.
  if (unrecorded_.empty()) {
    insertIntervalLocked(first, last);
  } else {
    addUnrecordedLocked(first, last);
  }
  intervalsThrough_ = last;
}

// All rows or none: a savepoint, which is its own transaction outside a held one.
void QVMsgVersionDBManager::insertIntervalLocked(uint64_t first, uint64_t last) {
  if (!dataBasequeue_) return;
  const uint64_t pageLast = last - first < kGapPage ? last : first + (kGapPage - 1);
  // A page of messages fetched already (a walk down a block far up fetches them before their
  // page comes) is passed at the cost of a count.
  if (!allRowsExistLocked(first, pageLast)) {
    beginWriteLocked();
    noteHeldRowsLocked(first, pageLast, false);
    if (!dataBasequeue_->executeUpdate("SAVEPOINT interval")) return;
    noteWriteLocked(first);
    const std::string insert = versionTableSql("INSERT OR IGNORE INTO %@ (msgver) VALUES (?)");
    bool done = true;
    for (uint64_t version = first; done; ++version) {
      done = dataBasequeue_->executeUpdate(insert, {versionValue(version)});
      if (version == pageLast) break;
    }
    if (!done) {
      dataBasequeue_->executeUpdate("ROLLBACK TO interval");
      dataBasequeue_->executeUpdate("RELEASE interval");
      return;
    }
    dataBasequeue_->executeUpdate("RELEASE interval");
  }
  // The page may have recorded the start of a range still to record.
  forgetUnrecordedBetweenLocked(first, pageLast);
  if (pageLast != last) addUnrecordedLocked(pageLast + 1, last);
}

bool QVMsgVersionDBManager::allRowsExistLocked(uint64_t first, uint64_t last) {
  auto count = dataBasequeue_->executeQuery(versionTableSql("SELECT count(*) FROM %@ WHERE msgver>=? AND msgver<=?"),
                                            {versionValue(first), versionValue(last)});
  return count->next() && std::bit_cast<uint64_t>(count->longLongIntForColumn(0)) == last - first + 1;
}

std::optional<std::string> QVMsgVersionDBManager::getContentOfMessageVer(uint64_t version) {
  std::lock_guard lock(lock_);
  if (!dataBasequeue_) return std::nullopt;
  auto select = dataBasequeue_->executeQuery(versionTableSql("SELECT msgver,isGet,content FROM %@ WHERE msgver=?"),
                                             {versionValue(version)});
  return fetchedContent(*select);
}

std::optional<std::string> QVMsgVersionDBManager::uploadMessageVer(uint64_t version) {
  auto row = uploadMessageRow(version);
  {
    std::lock_guard lock(lock_);
    trimLocked(version);
  }
  if (!row) return std::nullopt;
  return std::move(row->content);
}

void QVMsgVersionDBManager::trimDeliveredMessageVer(uint64_t version) {
  std::lock_guard lock(lock_);
  if (version <= kVersionRowsKept || version - kVersionRowsKept < trimmedBelow_ + kTrimStep) return;
  trimLocked(version);
}

void QVMsgVersionDBManager::trimLocked(uint64_t version) {
  if (!dataBasequeue_ || version <= kVersionRowsKept) return;
  const uint64_t bound = version - kVersionRowsKept;
  beginWriteLocked();
  if (dataBasequeue_->executeUpdate(versionTableSql("DELETE FROM %@ WHERE msgver<?"), {versionValue(bound)})) {
    trimmedBelow_ = bound;
  }
}

void QVMsgVersionDBManager::noteWriteLocked(uint64_t version) {
  if (version < trimmedBelow_) trimmedBelow_ = 0;
}

std::optional<QVMsgVersionDBManager::Row> QVMsgVersionDBManager::uploadMessageRow(uint64_t version) {
  std::lock_guard lock(lock_);
  if (!dataBasequeue_ || version >= kVersionMax) return std::nullopt;
  deliveredThrough_ = version;
  // What was delivered is no longer to record, nor to be kept as known.
  forgetGapsBetweenLocked(0, version);
  std::optional<Row> row;
  {
    auto select = dataBasequeue_->executeQuery(
        versionTableSql("SELECT msgver,isGet,content FROM %@ WHERE msgver>? ORDER BY msgver ASC LIMIT 1"),
        {versionValue(version)});
    if (auto content = fetchedContent(*select)) row = Row{versionOfColumn(*select, 0), std::move(*content)};
  }
  // Versions not yet recorded lie before the row: they come first.
  if (row && !unrecorded_.empty() && unrecorded_.begin()->first < row->version) return std::nullopt;
  return row;
}

void QVMsgVersionDBManager::markMessageVerUnfetched(uint64_t version) {
  if (version > kVersionMax) return;
  std::lock_guard lock(lock_);
  if (!dataBasequeue_) return;
  noteWriteLocked(version);
  beginWriteLocked();
  noteHeldRowsLocked(version, version, false);
  dataBasequeue_->executeUpdate(versionTableSql("INSERT OR REPLACE INTO %@ (msgver,crc,content,isGet) VALUES (?,0,NULL,0)"),
                                {versionValue(version)});
}

void QVMsgVersionDBManager::deleteInvalidMessageVer(uint64_t version) {
  std::lock_guard lock(lock_);
  deleteInvalidLocked(version);
}

void QVMsgVersionDBManager::deleteInvalidMessageVer(std::string_view version) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), value);
  if (version.empty() || error != std::errc() || end != version.data() + version.size()) return;
  std::lock_guard lock(lock_);
  deleteInvalidLocked(value);
}

void QVMsgVersionDBManager::deleteInvalidLocked(uint64_t version) {
  if (!dataBasequeue_) return;
  beginWriteLocked();
  dataBasequeue_->executeUpdate(versionTableSql("DELETE FROM %@ Where isGet=0 AND msgver=?"), {versionValue(version)});
}

void QVMsgVersionDBManager::deleteAllInvalidMessage() {
  std::lock_guard lock(lock_);
  clearAtOnceLocked(Clearing::kGaps);
}

std::vector<uint64_t> QVMsgVersionDBManager::getUnsyncMessage() {
  std::lock_guard lock(lock_);
  std::vector<uint64_t> versions = lowestUnsyncLocked();
  // A page may hold only records that came already: then the next one.
  while (versions.empty() && recordNextPageLocked()) versions = lowestUnsyncLocked();
  return versions;
}

std::vector<uint64_t> QVMsgVersionDBManager::lowestUnsyncLocked() {
  std::vector<uint64_t> versions;
  if (!dataBasequeue_) return versions;
  auto select = dataBasequeue_->executeQuery(
      versionTableSql("SELECT msgver FROM %@ Where isGet=0 ORDER BY msgver ASC LIMIT ?"),
      {foundation::Value(kUnsyncBatch)});
  while (select->next()) versions.push_back(versionOfColumn(*select, 0));
  return versions;
}

void QVMsgVersionDBManager::clearSDKMessageVerTable() { clearTable(kTableName); }

void QVMsgVersionDBManager::clearSDKMessageVerTable(const std::set<uint64_t>& announced) {
  std::lock_guard lock(lock_);
  clearAtOnceLocked(Clearing::kAll, [this, &announced] {
    for (const uint64_t version : announced) noteVersionExistsLocked(version);
  });
}

void QVMsgVersionDBManager::updateIncomingMessageVer(uint64_t version, uint32_t crc, const std::string& content) {
  std::lock_guard lock(lock_);
  if (!dataBasequeue_) return;
  beginWriteLocked();
  dataBasequeue_->executeUpdate(versionTableSql("UPDATE %@ SET crc=?,content=?,isGet=1 WHERE msgver=?"),
                                {foundation::Value(crc), foundation::Value(content), versionValue(version)});
}

bool QVMsgVersionDBManager::isRepeatMessage(uint64_t version, uint32_t crc) {
  std::lock_guard lock(lock_);
  if (!dataBasequeue_) return false;
  return dataBasequeue_
      ->executeQuery(versionTableSql("SELECT * FROM %@ WHERE msgver=? And crc=?"),
                     {versionValue(version), foundation::Value(crc)})
      ->next();
}

void QVMsgVersionDBManager::clearTable(std::string_view table) {
  std::lock_guard lock(lock_);
  if (foundation::text::lowercase(table) == foundation::text::lowercase(kTableName)) {
    clearAtOnceLocked(Clearing::kAll);
    return;
  }
  if (!dataBasequeue_) return;
  beginWriteLocked();
  dataBasequeue_->executeUpdate("DELETE FROM " + store::quotedIdentifier(table));
}

int64_t QVMsgVersionDBManager::getMessageCount() {
  std::lock_guard lock(lock_);
  if (!dataBasequeue_) return 0;
  auto count = dataBasequeue_->executeQuery(versionTableSql("SELECT count(*) FROM %@"));
  return count->next() ? count->longLongIntForColumn(0) : 0;
}

int64_t QVMsgVersionDBManager::getUnsyncMessageCount() {
  std::lock_guard lock(lock_);
  if (!dataBasequeue_) return 0;
  auto count = dataBasequeue_->executeQuery(versionTableSql("SELECT count(*) FROM %@ Where isGet=0"));
  return count->next() ? count->longLongIntForColumn(0) : 0;
}

bool QVMsgVersionDBManager::checkTableExist(std::string_view table) {
  std::lock_guard lock(lock_);
  return checkTableExistLocked(table);
}

bool QVMsgVersionDBManager::checkTableExistLocked(std::string_view table) {
  return dataBasequeue_ && dataBasequeue_->tableExists(table);
}

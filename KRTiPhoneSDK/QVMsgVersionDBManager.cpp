#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"

#include <sqlite3.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/format.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"

namespace {

constexpr const char* kVersionTableColumns =
    "msgver INTEGER PRIMARY KEY, content TEXT, crc INTEGER, isGet INTEGER DEFAULT 0, UNIQUE(msgver)";
// Rows kept below the delivery position.
constexpr uint64_t kVersionRowsKept = 100;
constexpr int kUnsyncBatch = 10;

// One prepared statement of the open file, finalised with its scope. Values are always bound,
// never written into the text; versions go in bit for bit as SQLite's signed integer.
class VersionStatement {
 public:
  VersionStatement(sqlite3* db, const std::string& sql) {
    if (db && sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  VersionStatement(const VersionStatement&) = delete;
  VersionStatement& operator=(const VersionStatement&) = delete;
  ~VersionStatement() { sqlite3_finalize(statement_); }

  bool ok() const { return statement_ != nullptr; }
  VersionStatement& bind(int index, uint64_t value) {
    if (statement_) sqlite3_bind_int64(statement_, index, std::bit_cast<sqlite3_int64>(value));
    return *this;
  }
  VersionStatement& bind(int index, std::string_view text) {
    if (statement_) sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // Ready to run again with new values.
  void reset() {
    if (statement_) sqlite3_reset(statement_);
  }
  // The next row: true while there is one.
  bool row() { return statement_ && sqlite3_step(statement_) == SQLITE_ROW; }
  // Runs a statement without rows: true when it succeeded.
  bool run() {
    if (!statement_) return false;
    const int result = sqlite3_step(statement_);
    return result == SQLITE_DONE || result == SQLITE_ROW;
  }
  uint64_t version(int column) const { return std::bit_cast<uint64_t>(sqlite3_column_int64(statement_, column)); }
  int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

std::string versionTableSql(std::string_view format) {
  std::string sql(format);
  sql.replace(sql.find("%@"), 2, QVMsgVersionDBManager::kTableName);
  return sql;
}

// A table name as an SQL identifier: in double quotes, inner quotes doubled.
std::string quotedIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// The content of a row (msgver, isGet, content) when it is fetched.
std::optional<std::string> fetchedContent(VersionStatement& select) {
  if (!select.row() || select.integer(1) != 1) return std::nullopt;
  return select.text(2);
}

}  // namespace

std::shared_ptr<QVMsgVersionDBManager> QVMsgVersionDBManager::sharedInstance() {
  static const auto store = std::make_shared<QVMsgVersionDBManager>();
  return store;
}

QVMsgVersionDBManager::~QVMsgVersionDBManager() { sqlite3_close(dataBasequeue_); }

std::string QVMsgVersionDBManager::directoryForKey(std::string_view key) {
  return foundation::files::cachesDir() + "/" + foundation::crypto::md5Hex(key);
}

void QVMsgVersionDBManager::openDatabaseWithUserName(const std::string& key) {
  if (key.empty()) return;
  const std::string directory = directoryForKey(key);
  if (!foundation::files::createDirectories(directory)) foundation::log("Create Database Directory Failed.");
  foundation::log("%s", directory);
  const std::string path = directory + "/" + kFileName;

  std::lock_guard lock(lock_);
  versionKey_ = key;
  sqlite3_close(dataBasequeue_);
  dataBasequeue_ = nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  dataBasequeue_ = db;
  if (!checkTableExistLocked(kTableName)) {
    VersionStatement(dataBasequeue_, std::string("CREATE TABLE ") + kTableName + " (" + kVersionTableColumns + ")").run();
  }
}

std::string QVMsgVersionDBManager::versionKey() const {
  std::lock_guard lock(lock_);
  return versionKey_;
}

void QVMsgVersionDBManager::insertIncomingMessageVer(uint64_t version, uint32_t crc, const std::string& content) {
  std::lock_guard lock(lock_);
  VersionStatement(dataBasequeue_, versionTableSql("INSERT OR REPLACE INTO %@ (msgver,crc,content,isGet) VALUES (?,?,?,1)"))
      .bind(1, version)
      .bind(2, uint64_t{crc})
      .bind(3, content)
      .run();
}

void QVMsgVersionDBManager::insertIntervalBVerEVer(uint64_t b, uint64_t e) {
  if (e == 0 || b >= e - 1) return;
  std::lock_guard lock(lock_);
  insertIntervalLocked(b + 1, e - 1);
}

void QVMsgVersionDBManager::insertIntervalBVerIncludeEVer(uint64_t b, uint64_t e) {
  if (b >= e) return;
  std::lock_guard lock(lock_);
  insertIntervalLocked(b + 1, e);
}

void QVMsgVersionDBManager::insertIntervalLocked(uint64_t first, uint64_t last) {
  if (!VersionStatement(dataBasequeue_, "BEGIN").run()) return;
  VersionStatement insert(dataBasequeue_, versionTableSql("INSERT OR IGNORE INTO %@ (msgver) VALUES (?)"));
  bool done = insert.ok();
  for (uint64_t version = first; done; ++version) {
    done = insert.bind(1, version).run();
    insert.reset();
    if (version == last) break;
  }
  if (!done || !VersionStatement(dataBasequeue_, "COMMIT").run()) VersionStatement(dataBasequeue_, "ROLLBACK").run();
}

std::optional<std::string> QVMsgVersionDBManager::getContentOfMessageVer(uint64_t version) {
  std::lock_guard lock(lock_);
  VersionStatement select(dataBasequeue_, versionTableSql("SELECT msgver,isGet,content FROM %@ WHERE msgver=?"));
  select.bind(1, version);
  return fetchedContent(select);
}

std::optional<std::string> QVMsgVersionDBManager::uploadMessageVer(uint64_t version) {
  std::lock_guard lock(lock_);
  std::optional<std::string> content;
  {
    VersionStatement select(dataBasequeue_,
                            versionTableSql("SELECT msgver,isGet,content FROM %@ WHERE msgver>? ORDER BY msgver ASC LIMIT 1"));
    select.bind(1, version);
    content = fetchedContent(select);
  }
  if (version > kVersionRowsKept) {
    VersionStatement(dataBasequeue_, versionTableSql("DELETE FROM %@ WHERE msgver<?"))
        .bind(1, version - kVersionRowsKept)
        .run();
  }
  return content;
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
  VersionStatement(dataBasequeue_, versionTableSql("DELETE FROM %@ Where isGet=0 AND msgver=?")).bind(1, version).run();
}

void QVMsgVersionDBManager::deleteAllInvalidMessage() {
  std::lock_guard lock(lock_);
  VersionStatement(dataBasequeue_, versionTableSql("DELETE FROM %@ Where isGet=0")).run();
}

std::vector<uint64_t> QVMsgVersionDBManager::getUnsyncMessage() {
  std::lock_guard lock(lock_);
  VersionStatement select(dataBasequeue_,
                          versionTableSql("SELECT msgver FROM %@ Where isGet=0 ORDER BY msgver ASC LIMIT ?"));
  select.bind(1, uint64_t{kUnsyncBatch});
  std::vector<uint64_t> versions;
  while (select.row()) versions.push_back(select.version(0));
  return versions;
}

void QVMsgVersionDBManager::clearSDKMessageVerTable() { clearTable(kTableName); }

void QVMsgVersionDBManager::updateIncomingMessageVer(uint64_t version, uint32_t crc, const std::string& content) {
  std::lock_guard lock(lock_);
  VersionStatement(dataBasequeue_, versionTableSql("UPDATE %@ SET crc=?,content=?,isGet=1 WHERE msgver=?"))
      .bind(1, uint64_t{crc})
      .bind(2, content)
      .bind(3, version)
      .run();
}

bool QVMsgVersionDBManager::isRepeatMessage(uint64_t version, uint32_t crc) {
  std::lock_guard lock(lock_);
  VersionStatement select(dataBasequeue_, versionTableSql("SELECT * FROM %@ WHERE msgver=? And crc=?"));
  return select.bind(1, version).bind(2, uint64_t{crc}).row();
}

void QVMsgVersionDBManager::clearTable(std::string_view table) {
  std::lock_guard lock(lock_);
  VersionStatement(dataBasequeue_, "DELETE FROM " + quotedIdentifier(table)).run();
}

int64_t QVMsgVersionDBManager::getMessageCount() {
  std::lock_guard lock(lock_);
  VersionStatement count(dataBasequeue_, versionTableSql("SELECT count(*) FROM %@"));
  return count.row() ? count.integer(0) : 0;
}

int64_t QVMsgVersionDBManager::getUnsyncMessageCount() {
  std::lock_guard lock(lock_);
  VersionStatement count(dataBasequeue_, versionTableSql("SELECT count(*) FROM %@ Where isGet=0"));
  return count.row() ? count.integer(0) : 0;
}

bool QVMsgVersionDBManager::checkTableExist(std::string_view table) {
  std::lock_guard lock(lock_);
  return checkTableExistLocked(table);
}

bool QVMsgVersionDBManager::checkTableExistLocked(std::string_view table) {
  std::string lower(table);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  VersionStatement select(dataBasequeue_,
                          "select [sql] from sqlite_master where [type] = 'table' and lower(name) = ?");
  return select.bind(1, lower).row();
}

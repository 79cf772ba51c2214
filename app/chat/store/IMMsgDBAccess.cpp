/*
 * Opens one database per account, brings its tables up to date and offers the helpers through
 * which SQL is run. knownChatTables_ remembers the conversation tables found or created and their
 * prepared inserts; it belongs to the current database and is cleared whenever that changes.
 * Methods take the lock themselves and call one another while holding it, so it must be
 * re-entrant.
 */
#include "app/chat/store/IMMsgDBAccess.h"

#include <algorithm>
#include <cctype>

#include "app/chat/ChatMessageConventions.h"
#include "app/chat/store/ChatTableTexts.h"
#include "platform/base/log.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/foundation/shared.h"

std::shared_ptr<IMMsgDBAccess> IMMsgDBAccess::sharedInstance() {
  return foundation::Shared<IMMsgDBAccess>::instance();
}

// Returns a shared pointer, so the object outlives a change of account for as long as the caller
// holds it, although openDatabaseWithUserName closes the database.
std::shared_ptr<store::Database> IMMsgDBAccess::dataBase() const {
  auto guard = lock();
  return dataBase_;
}

void IMMsgDBAccess::setDataBase(std::shared_ptr<store::Database> database) {
  auto guard = lock();
  dataBase_ = std::move(database);
  // The names and prepared inserts belong to the previous database. Keeping them would make
  // isChatTableExist report tables that the new one may lack.
  knownChatTables_.clear();
}

void IMMsgDBAccess::openDatabaseWithUserName(const std::string& account) {
  if (account.empty()) return;
  auto guard = lock();
  // The hash gives each account its own directory and a name of hex digits only, whatever
  // characters the account contains.
  const std::string directory = foundation::files::cachesDir() + "/" + foundation::crypto::md5Hex(account);
  if (!foundation::files::createDirectories(directory)) foundation::logText(kChatDatabaseDirectoryFailedLog);
  // The order matters: the previous database is closed before it is replaced, the cache is
  // emptied, and the tables are prepared only after the open.
  if (dataBase_) dataBase_->close();
  dataBase_ = std::make_shared<store::Database>(directory + "/" + kChatDatabaseFileName);
  knownChatTables_.clear();
  // A failed open leaves a database that answers every statement with a failure.
  dataBase_->open();
  prepareTables();
}

// Each step runs whatever the one before answered.
void IMMsgDBAccess::prepareTables() {
  createTable("userName", kCreateUserNameTable);
  createTable("im_groupinfo2", kCreateGroupInfoTable);
  // Needs im_groupinfo2 to exist, since the old rows are inserted there.
  moveOlderGroupTable();
  createTable("im_groupnotice", kCreateGroupNoticeTable);
  // createTable leaves an existing table as it is, so a column missing from an older one has to be
  // added separately.
  if (!dataBase_->columnExists("isDiscuss", "im_groupnotice")) runSql(kAddGroupNoticeDiscussColumn);
  createTable("session", kCreateSessionTable);
  dropOlderTriggers();
}

// Older databases kept groups in im_groupinfo (groupId, type, groupname). Its rows move over
// with their notices switched on. The old table goes only when every row arrived: a row the new
// table refuses (no group id) stays where it was rather than being lost.
void IMMsgDBAccess::moveOlderGroupTable() {
  if (!checkTableExist("im_groupinfo")) return;
  bool everyRowMoved = true;
  auto rows = dataBase_->executeQuery("SELECT groupId, type, groupname FROM im_groupinfo");
  while (rows->next()) {
    const foundation::Value groupId =
        rows->columnIsNull(0) ? foundation::Value() : foundation::Value(rows->stringForColumn(0));
    const foundation::Value name =
        rows->columnIsNull(2) ? foundation::Value() : foundation::Value(rows->stringForColumn(2));
    // The &= operator does not short-circuit, so the remaining rows are still tried after one has
    // failed.
    everyRowMoved &= runSql("INSERT INTO im_groupinfo2(groupId,type,groupname,isNotice) VALUES (?,?,?,1)",
                            {groupId, foundation::Value(rows->longLongIntForColumn(1)), name});
  }
  if (!everyRowMoved) {
    foundation::logText("Some rows of im_groupinfo could not be moved; the table is kept.");
    return;
  }
  runSql("DROP TABLE IF EXISTS im_groupinfo");
  // SQLite drops a table's indexes with the table; IF EXISTS lets this statement pass when the
  // index is already gone.
  runSql("DROP INDEX IF EXISTS groupinfo_info_index");
}

void IMMsgDBAccess::dropOlderTriggers() {
  auto rows = dataBase_->executeQuery("SELECT [sql] FROM sqlite_master WHERE [type] = 'trigger' AND lower(name) = ?",
                                      {foundation::Value("delete_obsolete_im")});
  // The first trigger stands for all three: if it is absent, none of the drops is attempted.
  if (!rows->next()) return;
  // Ends the read of sqlite_master before the schema is changed.
  rows->close();
  runSql("DROP TRIGGER delete_obsolete_im");
  runSql("DROP TRIGGER im_update_thread_on_insert");
  runSql("DROP TRIGGER im_update_thread_on_update");
}

bool IMMsgDBAccess::createTable(const std::string& table, const std::string& sql) {
  auto guard = lock();
  if (checkTableExist(table)) return true;
  return runSql(sql);
}

bool IMMsgDBAccess::checkTableExist(const std::string& table) {
  auto guard = lock();
  return dataBase_ && dataBase_->tableExists(table);
}

// Hashing turns any conversation id into letters, digits and one underscore, which is why the name
// can be joined into SQL and passes the test in deleteWithTable.
std::string IMMsgDBAccess::SessionTableName(std::string_view sessionId) {
  return "Chat_" + foundation::crypto::md5Hex(sessionId);
}

// Returns the name even if the table could not be created. Only a table that was seen to exist is
// remembered, so the next call tries again after a failure.
std::string IMMsgDBAccess::IMMessageTableCreateWithSession(const std::string& sessionId) {
  auto guard = lock();
  if (auto known = knownChatTables_.find(sessionId); known != knownChatTables_.end()) return known->second.name;
  const std::string table = SessionTableName(sessionId);
  if (createTable(table, chatTableCreateText(table)) && checkTableExist(table)) knownChatTables_[sessionId].name = table;
  return table;
}

// Prepares the insert once per conversation and reuses it. The caller must hold the lock and have
// checked dataBase_, which is used here without a test.
store::PreparedUpdate* IMMsgDBAccess::messageInsertOf(const std::string& sessionId) {
  auto guard = lock();
  auto known = knownChatTables_.find(sessionId);
  if (known != knownChatTables_.end() && known->second.insert) return known->second.insert.get();
  const std::string table = IMMessageTableCreateWithSession(sessionId);
  auto insert = dataBase_->preparedUpdate("INSERT INTO " + table +
                                          "(SID, msgid, sender, receiver, createdTime, userData, state, msgType, "
                                          "text, localPath, URL, serverTime, remark) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // Looked up again because the call above may just have added the entry that the first search did
  // not find.
  known = knownChatTables_.find(sessionId);
  if (!insert || known == knownChatTables_.end()) return insert.get();
  known->second.insert = std::move(insert);
  return known->second.insert.get();
}

// Unlike IMMessageTableCreateWithSession, this never creates the table. A missing one is not
// remembered, so a table created later is still found.
bool IMMsgDBAccess::isChatTableExist(const std::string& sessionId) {
  if (sessionId.empty()) return false;
  auto guard = lock();
  if (knownChatTables_.count(sessionId)) return true;
  const std::string table = SessionTableName(sessionId);
  if (!checkTableExist(table)) return false;
  knownChatTables_[sessionId].name = table;
  return true;
}

bool IMMsgDBAccess::runSql(const std::string& sql, const std::vector<foundation::Value>& arguments) {
  auto guard = lock();
  return dataBase_ && dataBase_->executeUpdate(sql, arguments);
}

// Returns the first column of the first row. A missing database or row gives 0, the same as a true
// count of zero.
int IMMsgDBAccess::getCountWithSql(const std::string& sql, const std::vector<foundation::Value>& arguments) {
  auto guard = lock();
  if (!dataBase_) return 0;
  auto rows = dataBase_->executeQuery(sql, arguments);
  return rows->next() ? rows->intForColumn(0) : 0;
}

bool IMMsgDBAccess::deleteWithTable(const std::string& table) {
  // A table name cannot be bound as a parameter, so its characters are checked: Chat_1a passes,
  // while an empty name or one with a space or quote is refused. The unsigned char matters, as
  // isalnum is undefined for negative values.
  const bool plainName = !table.empty() && std::all_of(table.begin(), table.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_';
  });
  if (!plainName) return false;
  return runSql("DELETE FROM " + table);
}

std::string IMMsgDBAccess::getDateTime(std::int64_t milliseconds) { return chatTimeText(milliseconds); }

std::int64_t IMMsgDBAccess::getDateInt(std::string_view text) { return chatLeadingNumber(text); }

bool IMMsgDBAccess::getGroupFlag(std::string_view sessionId) { return isGroupSessionId(sessionId); }

std::string IMMsgDBAccess::getMessageMediaType(std::string_view path) {
  const auto endsWith = [path](std::string_view suffix) {
    // The length is compared first, since for a path shorter than the suffix the subtraction would
    // wrap around and substr would throw. For a.mp4 it is 5 - 4 = 1, and substr(1) is .mp4.
    return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
  };
  // The comparison is case-sensitive and looks only at the end, so photo.JPG gets the general file
  // label.
  if (endsWith(".amr")) return "[语音]";
  if (endsWith(".jpg") || endsWith(".png")) return "[图片]";
  if (endsWith(".mp4")) return "[视频]";
  return "[文件]";
}

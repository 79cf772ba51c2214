#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/store/prepared_update.h"
#include "platform/store/query_statements.h"
#include "platform/store/result_set.h"

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// A name (table, column) as an SQL identifier, for the places SQLite cannot bind a value: in
// double quotes, inner double quotes doubled, so the name can never end the identifier.
std::string quotedIdentifier(std::string_view name);

// Values bound by name, e.g. {":1", "abc"}. Names the statement lacks are ignored.
using NamedArguments = std::vector<std::pair<std::string, foundation::Value>>;

// One SQLite connection. Every value reaches SQLite as a bound parameter: "?" placeholders take
// the positional arguments in order, ":N" style placeholders the named ones. Null binds NULL,
// texts and data keep every byte (NUL included), unsigned numbers above the signed 64-bit range
// bind as their decimal text. Errors are logged and answered as false or a result set without
// rows. Several result sets may be open at once. Not thread-safe: one thread, or the caller's
// lock.
class Database {
 public:
  explicit Database(std::string path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating the file when missing); false when SQLite cannot.
  bool open();
  void close();
  bool isOpen() const { return connection_ != nullptr; }
  const std::string& path() const { return path_; }

  bool executeUpdate(std::string_view sql, const std::vector<foundation::Value>& arguments = {});
  // The statement prepared once for this text, to bind and run by hand; null when it does not
  // prepare (logged). Kept by the database and shared with executeUpdate() of the same text.
  std::shared_ptr<PreparedUpdate> preparedUpdate(std::string_view sql);
  bool executeNamedUpdate(std::string_view sql, const NamedArguments& arguments);
  // Never null; without a connection or on an error the result set has no rows.
  std::unique_ptr<ResultSet> executeQuery(std::string_view sql, const std::vector<foundation::Value>& arguments = {});
  std::unique_ptr<ResultSet> executeNamedQuery(std::string_view sql, const NamedArguments& arguments);

  // Table and column names compared case-insensitively.
  bool tableExists(std::string_view table);
  bool columnExists(std::string_view column, std::string_view table);

  // A write-ahead log, synced at checkpoints only: writes no longer wait for the disk, the
  // file stays whole after a power cut, the last transactions may be lost then. For data
  // the server can give again.
  bool useWriteAheadLog();

  bool beginTransaction();
  bool commit();
  bool rollback();

  std::int64_t lastInsertRowId() const;
  // Rows changed by the last update.
  int changes() const;
  std::string lastErrorMessage() const;

 private:
  sqlite3_stmt* prepare(std::string_view sql);
  // A query's result set, its statement taken from and given back to queries_.
  template <class Arguments>
  std::unique_ptr<ResultSet> query(std::string_view sql, const Arguments& arguments);
  sqlite3_stmt* cachedStatement(std::string_view sql);
  PreparedUpdate* cachedUpdate(std::string_view sql);
  bool bind(sqlite3_stmt* statement, int index, const foundation::Value& value);
  bool bindAll(sqlite3_stmt* statement, const std::vector<foundation::Value>& arguments);
  bool bindAll(sqlite3_stmt* statement, const NamedArguments& arguments);
  bool stepUpdate(sqlite3_stmt* statement);
  void logError(std::string_view what) const;

  std::string path_;
  std::shared_ptr<sqlite3> connection_;
  // Prepared once per statement text: updates run again and again with new values.
  std::map<std::string, std::shared_ptr<PreparedUpdate>, std::less<>> updateStatements_;
  // Queries prepared once per text too; null while closed.
  std::shared_ptr<QueryStatements> queries_;
};

}  // namespace store

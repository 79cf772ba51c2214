#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// Prepared query statements of one connection, kept by their text once their result set is
// done with them: a query run again and again (a delivery loop's select) is parsed and planned
// once, not per run. Shared by the database and its result sets, which may give a statement
// back after the database closed (it is then finalized). Thread-safe.
class QueryStatements {
 public:
  explicit QueryStatements(sqlite3* connection) : connection_(connection) {}
  QueryStatements(const QueryStatements&) = delete;
  QueryStatements& operator=(const QueryStatements&) = delete;
  ~QueryStatements() { close(); }

  // A kept statement of that text, else a newly prepared one; null when it does not prepare
  // (the caller logs) or after close().
  sqlite3_stmt* take(std::string_view sql);
  // Resets the statement, clears its bindings and keeps it, or finalizes it after close() or
  // when enough are kept.
  void giveBack(sqlite3_stmt* statement);
  // Finalizes every kept statement; those given back later are finalized too.
  void close();

 private:
  static constexpr std::size_t kMostKept = 32;

  std::mutex mutex_;
  sqlite3* connection_;  // Not owned: the database's, alive while it has statements.
  std::multimap<std::string, sqlite3_stmt*, std::less<>> kept_;
  bool closed_ = false;
};

}  // namespace store

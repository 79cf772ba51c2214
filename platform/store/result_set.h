#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// The rows of one query, read one at a time. Columns read by index or by name; NULL reads as
// "", 0 or false, and a column the query does not have reads the same way. The result set keeps
// its connection alive, so it may outlive the Database that made it.
class ResultSet {
 public:
  // `recycle`, when given, takes the statement once the rows are read or the set is closed,
  // instead of the set finalizing it.
  using Recycle = std::function<void(sqlite3_stmt*)>;
  ResultSet(std::shared_ptr<sqlite3> connection, sqlite3_stmt* statement, Recycle recycle = nullptr);
  ~ResultSet();
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;

  // Steps to the next row; false at the end or on an error (logged), after which the
  // statement is released.
  bool next();
  void close();

  // -1 when the query has no column of that name (case-insensitive).
  int columnIndex(std::string_view name) const;
  bool columnIsNull(int index) const;
  std::string stringForColumn(int index) const;
  std::int32_t intForColumn(int index) const;
  std::int64_t longLongIntForColumn(int index) const;
  bool boolForColumn(int index) const;
  std::string stringForColumn(std::string_view name) const { return stringForColumn(columnIndex(name)); }
  std::int32_t intForColumn(std::string_view name) const { return intForColumn(columnIndex(name)); }
  std::int64_t longLongIntForColumn(std::string_view name) const { return longLongIntForColumn(columnIndex(name)); }
  bool boolForColumn(std::string_view name) const { return boolForColumn(columnIndex(name)); }

 private:
  bool hasColumn(int index) const;

  std::shared_ptr<sqlite3> connection_;
  sqlite3_stmt* statement_;
  Recycle recycle_;
};

}  // namespace store

#include "platform/store/query_statements.h"

#include <sqlite3.h>

namespace store {

sqlite3_stmt* QueryStatements::take(std::string_view sql) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return nullptr;
    if (const auto found = kept_.find(sql); found != kept_.end()) {
      sqlite3_stmt* statement = found->second;
      kept_.erase(found);
      return statement;
    }
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return statement;
}

void QueryStatements::giveBack(sqlite3_stmt* statement) {
  if (!statement) return;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  {
    std::lock_guard lock(mutex_);
    const char* sql = sqlite3_sql(statement);
    if (!closed_ && sql && kept_.size() < kMostKept) {
      kept_.emplace(sql, statement);
      return;
    }
  }
  sqlite3_finalize(statement);
}

void QueryStatements::close() {
  std::multimap<std::string, sqlite3_stmt*, std::less<>> kept;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    kept.swap(kept_);
  }
  for (auto& [sql, statement] : kept) sqlite3_finalize(statement);
}

}  // namespace store

#include "platform/store/prepared_update.h"

#include <sqlite3.h>

#include "platform/base/log.h"

namespace store {

PreparedUpdate::~PreparedUpdate() { finalize(); }

void PreparedUpdate::finalize() {
  sqlite3_finalize(statement_);
  statement_ = nullptr;
}

void PreparedUpdate::noteBindResult(int sqliteCode) {
  if (sqliteCode == SQLITE_OK) return;
  bindFailed_ = true;
  foundation::logf("SQLite error (bind): %s", sqlite3_errstr(sqliteCode));
}

PreparedUpdate& PreparedUpdate::bindText(int index, std::string_view text) {
  if (!statement_) return *this;
  noteBindResult(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  return *this;
}

PreparedUpdate& PreparedUpdate::bindTextOrNull(int index, std::string_view text) {
  return text.empty() ? bindNull(index) : bindText(index, text);
}

PreparedUpdate& PreparedUpdate::bindInteger(int index, std::int64_t value) {
  if (statement_) noteBindResult(sqlite3_bind_int64(statement_, index, value));
  return *this;
}

PreparedUpdate& PreparedUpdate::bindNull(int index) {
  if (statement_) noteBindResult(sqlite3_bind_null(statement_, index));
  return *this;
}

bool PreparedUpdate::run() {
  if (!statement_) {
    foundation::logText("SQLite error: the database of a prepared update is closed");
    return false;
  }
  bool ok = !bindFailed_;
  if (ok) {
    int rc = sqlite3_step(statement_);
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement_);
    ok = rc == SQLITE_DONE;
    if (!ok) {
      const char* sql = sqlite3_sql(statement_);
      foundation::logf("SQLite error (%s): %s", sql ? sql : "step", sqlite3_errmsg(sqlite3_db_handle(statement_)));
    }
  }
  // The one clear of a run: the next run starts from NULL values.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  bindFailed_ = false;
  return ok;
}

}  // namespace store

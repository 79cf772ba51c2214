#include "platform/store/result_set.h"

#include <sqlite3.h>
#include <strings.h>

#include <utility>

#include "platform/base/log.h"

namespace store {

ResultSet::ResultSet(std::shared_ptr<sqlite3> connection, sqlite3_stmt* statement, Recycle recycle)
    : connection_(std::move(connection)), statement_(statement), recycle_(std::move(recycle)) {}

ResultSet::~ResultSet() { close(); }

void ResultSet::close() {
  if (!statement_) return;
  if (recycle_) {
    recycle_(statement_);
  } else {
    sqlite3_finalize(statement_);
  }
  statement_ = nullptr;
}

bool ResultSet::next() {
  if (!statement_) return false;
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) foundation::logf("SQLite error %d: %s", rc, sqlite3_errmsg(connection_.get()));
  close();
  return false;
}

int ResultSet::columnIndex(std::string_view name) const {
  if (!statement_) return -1;
  const std::string wanted(name);
  const int count = sqlite3_column_count(statement_);
  for (int i = 0; i < count; ++i) {
    const char* column = sqlite3_column_name(statement_, i);
    if (column && strcasecmp(column, wanted.c_str()) == 0) return i;
  }
  return -1;
}

bool ResultSet::hasColumn(int index) const {
  return statement_ && index >= 0 && index < sqlite3_column_count(statement_);
}

bool ResultSet::columnIsNull(int index) const {
  return !hasColumn(index) || sqlite3_column_type(statement_, index) == SQLITE_NULL;
}

std::string ResultSet::stringForColumn(int index) const {
  if (columnIsNull(index)) return {};
  const auto* text = sqlite3_column_text(statement_, index);
  const int bytes = sqlite3_column_bytes(statement_, index);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)) : std::string();
}

std::int32_t ResultSet::intForColumn(int index) const {
  return columnIsNull(index) ? 0 : sqlite3_column_int(statement_, index);
}

std::int64_t ResultSet::longLongIntForColumn(int index) const {
  return columnIsNull(index) ? 0 : sqlite3_column_int64(statement_, index);
}

bool ResultSet::boolForColumn(int index) const { return intForColumn(index) != 0; }

}  // namespace store

#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "platform/foundation/value.h"
#include "platform/store/result_set.h"

// How the version store's sources write versions and statements.
namespace qvversionrows {

// Versions go in bit for bit as SQLite's signed integer (never as the decimal text the store
// gives unsigned values above the signed range), so every 64-bit version keeps one row.
inline foundation::Value versionValue(uint64_t version) { return foundation::Value(std::bit_cast<int64_t>(version)); }
inline uint64_t versionOfColumn(const store::ResultSet& rows, int column) {
  return std::bit_cast<uint64_t>(rows.longLongIntForColumn(column));
}

// The statement with the table's name in place of its "%@".
inline std::string versionTableSql(std::string_view format) {
  std::string sql(format);
  sql.replace(sql.find("%@"), 2, QVMsgVersionDBManager::kTableName);
  return sql;
}

}  // namespace qvversionrows

#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>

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
inline std::string tableSql(std::string_view format, std::string_view table) {
  std::string sql(format);
  sql.replace(sql.find("%@"), 2, table);
  return sql;
}
inline std::string versionTableSql(std::string_view format) {
  return tableSql(format, QVMsgVersionDBManager::kTableName);
}
inline std::string knownTableSql(std::string_view format) {
  return tableSql(format, QVMsgVersionDBManager::kKnownTableName);
}

// Takes out of `ranges` (disjoint, first to last) every range that [first, last] meets or
// touches, each through `erase` (which returns the iterator after it), and gives the range they
// make together with [first, last].
template <class Erase>
std::pair<uint64_t, uint64_t> takeRangesTouching(std::map<uint64_t, uint64_t>& ranges, uint64_t first, uint64_t last,
                                                 Erase erase) {
  auto next = ranges.upper_bound(last == UINT64_MAX ? last : last + 1);
  while (next != ranges.begin()) {
    const auto range = std::prev(next);
    if (range->second != UINT64_MAX && range->second + 1 < first) break;
    first = std::min(first, range->first);
    last = std::max(last, range->second);
    next = erase(range);
  }
  return {first, last};
}

}  // namespace qvversionrows

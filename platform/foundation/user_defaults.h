#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.h"
#include "platform/foundation/value.h"

namespace foundation {

// The app's persistent settings: a dictionary of plist-able values, kept in memory and written
// by synchronize() to "Library/Preferences/<bundle identifier>.plist" in the sandbox. The file
// is read on first use. Thread-safe.
class UserDefaults {
 public:
  static UserDefaults& standard();

  // The stored value; null when absent.
  Value object(std::string_view key) const;
  // Stores a copy; a null value removes the key. A value nested deeper than plist::kMaxNesting - 1
  // levels (the file's root takes one) is refused with a logged error: the key keeps what it had.
  void set(std::string_view key, Value value);
  void remove(std::string_view key);
  void removeAll();

  // Typed reads coerce as the value coercions do: "YES" reads as true, a number as its text.
  bool boolFor(std::string_view key) const;
  std::int64_t integerFor(std::string_view key) const;
  std::uint64_t unsignedFor(std::string_view key) const;
  double doubleFor(std::string_view key) const;
  std::string stringFor(std::string_view key) const;
  // The bytes of a data value; "" for anything else.
  std::string dataFor(std::string_view key) const;
  // A date value; nothing for anything else.
  std::optional<Date> dateFor(std::string_view key) const;

  // Writes the file atomically when anything changed since it was read or last written.
  // False when the write failed (the changes stay pending).
  bool synchronize();

  // Test side: what an app restart sees. Drops the memory, changes not yet synchronized
  // included, and reads the file again on next use.
  void reloadForTest();

 private:
  void ensureLoaded() const;  // Under mutex_.

  mutable std::mutex mutex_;   // the values and the flags below
  std::mutex writeMutex_;      // one write of the file at a time, taken before mutex_
  mutable bool loaded_ = false;
  mutable std::string path_;
  mutable Value values_ = Value::object();
  bool changed_ = false;
};

}  // namespace foundation

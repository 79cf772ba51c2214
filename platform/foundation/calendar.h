#pragma once

#include <string>

#include "platform/base/date.h"

namespace foundation {

// A moment as the Gregorian calendar shows it in one time zone.
struct DateComponents {
  int year = 0;
  int month = 0;    // 1 = January
  int day = 0;      // of the month
  int hour = 0;     // 0..23
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 1 = Sunday ... 7 = Saturday

  bool operator==(const DateComponents&) const = default;
};

// Gregorian calendar arithmetic in a time zone. A small value; usable from any thread (the
// ICU calendar behind it is kept per thread and zone).
class Calendar {
 public:
  // The user's calendar: the process default zone at the time of each call.
  static Calendar current() { return Calendar(); }
  // An Olson zone id; empty means the process default.
  explicit Calendar(std::string timeZoneId = {}) : timeZoneId_(std::move(timeZoneId)) {}

  DateComponents components(Date date) const;
  // Whole years from `from` to `to`, counted as a birthday is (a year is complete on the same
  // month, day and time of day); negative when `to` comes first.
  int wholeYears(Date from, Date to) const;

 private:
  std::string timeZoneId_;
};

}  // namespace foundation

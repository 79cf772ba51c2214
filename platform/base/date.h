#pragma once

#include <compare>

namespace foundation {

// A point in time: seconds since 1970-01-01 00:00 UTC, read from the injectable clock.
struct Date {
  double secondsSince1970 = 0;

  static Date now();
  static Date since1970(double seconds) { return Date{seconds}; }
  static Date sinceReferenceDate(double seconds) { return Date{seconds + kReferenceDateOffset}; }
  // 4001-01-01 00:00 UTC: parks a timer.
  static Date distantFuture() { return Date{64092211200.0}; }

  double timeIntervalSince1970() const { return secondsSince1970; }
  double timeIntervalSinceReferenceDate() const { return secondsSince1970 - kReferenceDateOffset; }
  double timeIntervalSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }
  double timeIntervalSinceNow() const;
  Date addingTimeInterval(double seconds) const { return Date{secondsSince1970 + seconds}; }

  auto operator<=>(const Date&) const = default;

  // 2001-01-01 00:00 UTC, the epoch of reference-date intervals.
  static constexpr double kReferenceDateOffset = 978307200.0;
};

}  // namespace foundation

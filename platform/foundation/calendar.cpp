#include "platform/foundation/calendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>

#include "platform/foundation/icu_support.h"
#include "platform/foundation/locale_defaults.h"

namespace foundation {
namespace {

// ICU calendars are stateful (every question sets their time first), so each thread keeps
// its own, one per zone asked for.
icu::Calendar* cachedCalendar(const std::string& timeZoneId) {
  thread_local std::map<std::string, std::unique_ptr<icu::Calendar>> cache;
  if (auto found = cache.find(timeZoneId); found != cache.end()) return found->second.get();
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(
      icu::TimeZone::createTimeZone(icu_support::toUnicode(timeZoneId)), status);
  if (icu_support::failed(status, "calendar")) return nullptr;
  return cache.emplace(timeZoneId, std::move(calendar)).first->second.get();
}

icu::Calendar* calendarAt(const std::string& timeZoneId, Date date) {
  icu::Calendar* calendar = cachedCalendar(timeZoneId.empty() ? defaultTimeZone() : timeZoneId);
  if (!calendar) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(date.secondsSince1970 * 1000.0, status);
  return icu_support::failed(status, "calendar time") ? nullptr : calendar;
}

}  // namespace

DateComponents Calendar::components(Date date) const {
  icu::Calendar* calendar = calendarAt(timeZoneId_, date);
  if (!calendar) return {};
  UErrorCode status = U_ZERO_ERROR;
  DateComponents parts;
  parts.year = calendar->get(UCAL_YEAR, status);
  parts.month = calendar->get(UCAL_MONTH, status) + 1;
  parts.day = calendar->get(UCAL_DATE, status);
  parts.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
  parts.minute = calendar->get(UCAL_MINUTE, status);
  parts.second = calendar->get(UCAL_SECOND, status);
  parts.weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
  if (icu_support::failed(status, "calendar fields")) return {};
  return parts;
}

int Calendar::wholeYears(Date from, Date to) const {
  icu::Calendar* calendar = calendarAt(timeZoneId_, from);
  if (!calendar) return 0;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t years = calendar->fieldDifference(to.secondsSince1970 * 1000.0, UCAL_YEAR, status);
  return icu_support::failed(status, "calendar difference") ? 0 : years;
}

}  // namespace foundation

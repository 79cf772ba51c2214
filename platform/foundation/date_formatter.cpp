#include "platform/foundation/date_formatter.h"

#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>

#include "platform/foundation/icu_support.h"
#include "platform/foundation/locale_defaults.h"

namespace foundation {
namespace {

// ICU formatters keep a calendar they change while working, so none is shared between
// threads. Apps use a handful of patterns; the bound only guards against a runaway caller.
constexpr size_t kMaxFormattersPerThread = 32;

// Empty ids stand for the process defaults as they are now.
icu::SimpleDateFormat* cachedFormat(const std::string& pattern, const std::string& formatterLocale,
                                    const std::string& formatterZone) {
  thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
  const std::string localeId = formatterLocale.empty() ? defaultLocale() : formatterLocale;
  const std::string timeZoneId = formatterZone.empty() ? defaultTimeZone() : formatterZone;
  std::string key = pattern;
  key.append(1, '\0').append(localeId).append(1, '\0').append(timeZoneId);
  if (auto found = cache.find(key); found != cache.end()) return found->second.get();

  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(icu_support::toUnicode(pattern),
                                                        icu::Locale(localeId.c_str()), status);
  if (icu_support::failed(status, "date format")) return nullptr;
  format->adoptTimeZone(icu::TimeZone::createTimeZone(icu_support::toUnicode(timeZoneId)));
  // Not lenient: an out-of-range field fails rather than rolls over ("02-30" is no "03-01").
  format->setLenient(false);
  if (cache.size() >= kMaxFormattersPerThread) cache.clear();
  return cache.emplace(std::move(key), std::move(format)).first->second.get();
}

}  // namespace

DateFormatter::DateFormatter(std::string pattern, std::string localeId, std::string timeZoneId)
    : pattern_(std::move(pattern)), localeId_(std::move(localeId)), timeZoneId_(std::move(timeZoneId)) {}

std::string DateFormatter::string(Date date) const {
  const icu::SimpleDateFormat* format = cachedFormat(pattern_, localeId_, timeZoneId_);
  if (!format) return {};
  icu::UnicodeString text;
  format->format(date.secondsSince1970 * 1000.0, text);
  return icu_support::toUtf8(text);
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
  const icu::SimpleDateFormat* format = cachedFormat(pattern_, localeId_, timeZoneId_);
  if (!format) return std::nullopt;
  const icu::UnicodeString input = icu_support::toUnicode(text);
  icu::ParsePosition position(0);
  const UDate parsed = format->parse(input, position);
  if (position.getErrorIndex() != -1 || position.getIndex() != input.length()) return std::nullopt;
  return Date::since1970(parsed / 1000.0);
}

}  // namespace foundation

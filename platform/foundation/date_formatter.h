#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.h"

namespace foundation {

// Formats and parses dates with an ICU pattern ("yyyy-MM-dd HH:mm:ss", "MM-dd",
// "'昨天 'HH:mm"). A DateFormatter is a small value: the ICU formatter behind it is built
// once per thread for each pattern, locale and zone and reused, so formatters may be made on
// the spot, copied, and used from any number of threads at once.
class DateFormatter {
 public:
  // An empty locale or zone stands for the process default (locale_defaults.h) at the time
  // of each call.
  explicit DateFormatter(std::string pattern, std::string localeId = {}, std::string timeZoneId = {});

  std::string string(Date date) const;
  // Strict: the pattern must cover the whole text and every field must be in range, so
  // "2016-03-01 10:00", "2016-03-01 10:00:00 x" and "2016-02-30 10:00:00" give std::nullopt.
  // ICU lets white space stand before a number ("2016- 03-01").
  std::optional<Date> date(std::string_view text) const;

  const std::string& pattern() const { return pattern_; }

 private:
  std::string pattern_;
  std::string localeId_;
  std::string timeZoneId_;
};

}  // namespace foundation

#include "app/shell/AppGeneral.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/shell/models/UserModel.h"
#include "platform/base/date.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/format.h"
#include "platform/foundation/text.h"

namespace {

using foundation::Date;
using foundation::DateFormatter;

constexpr const char* kMomentPattern = "yyyy-MM-dd HH:mm:ss";

// Per-day keys are the same whatever the user's language.
std::string today() { return DateFormatter("yyyy-MM-dd", "en_US").string(Date::now()); }

std::string relativeMoment(Date moment, Date now) {
  const auto calendar = foundation::Calendar::current();
  const auto then = calendar.components(moment);
  const auto current = calendar.components(now);
  if (then.year != current.year) return DateFormatter("yyyy-MM-dd").string(moment);
  if (then.month == current.month && current.day == then.day + 1) {
    return DateFormatter("'昨天 'HH:mm").string(moment);
  }
  return DateFormatter("MM-dd").string(moment);
}

}  // namespace

std::string AppGeneral::timeAgo(std::string_view date) {
  const Date now = Date::now();
  const auto moment = DateFormatter(kMomentPattern).date(foundation::text::replaceAll(date, "/", ""));
  // Future moments count like past ones; a text that does not parse is "now".
  const double seconds = moment ? std::abs(moment->timeIntervalSince(now)) : 0;
  if (seconds < 5) return "刚刚";
  if (seconds < 60) return foundation::format("%d秒前", static_cast<int>(seconds));
  if (seconds < 120) return "一分钟前";
  const double minutes = seconds / 60;
  if (minutes < 60) return foundation::format("%d分钟前", static_cast<int>(minutes));
  if (minutes < 120) return "一小时前";
  if (minutes < 1440) return foundation::format("%d小时前", static_cast<int>(minutes / 60));
  return relativeMoment(*moment, now);
}

std::int64_t AppGeneral::dateReductionofdate(std::string_view date) {
  const auto moment = DateFormatter(kMomentPattern).date(date);
  if (!moment) return 0;
  return static_cast<std::int64_t>(moment->secondsSince1970 - std::trunc(Date::now().secondsSince1970));
}

std::string AppGeneral::getPerSonAge(std::string_view birthday) {
  const auto born = DateFormatter("yyyy-MM-dd").date(birthday);
  if (!born) return "未知";
  const int years = foundation::Calendar::current().wholeYears(*born, Date::now());
  return foundation::format("%ld岁", static_cast<long>(std::max(years, 0)));
}

std::string AppGeneral::messageTimeText(std::int64_t milliseconds) {
  const auto date = Date::since1970(static_cast<double>(milliseconds / 1000));
  const auto calendar = foundation::Calendar::current();
  const auto shown = calendar.components(date);
  const auto now = calendar.components(Date::now());
  const char* pattern = "yyyy-MM-dd HH:mm:ss";
  if (shown.year == now.year) {
    pattern = "MM-dd HH:mm:ss";
    if (shown.month == now.month && shown.day == now.day) {
      pattern = "今天 HH:mm:ss";
    } else if (shown.month == now.month && shown.day == now.day - 1) {
      pattern = "昨天 HH:mm:ss";
    }
  }
  return DateFormatter(pattern).string(date);
}

std::string AppGeneral::getUnixStr() {
  return foundation::format("%lld", static_cast<long long>(std::trunc(Date::now().secondsSince1970)));
}

std::string AppGeneral::getCurrentDate() {
  return foundation::format("%@_%@", UserModel::sharedInstance()->userID(), today());
}

std::string AppGeneral::getShakeTag() {
  return foundation::format("%@_SHAKECOUNT_%@", UserModel::sharedInstance()->userID(), today());
}

std::string AppGeneral::getHouseTag() { return foundation::format("%@_HOUSE_COUNT", getCurrentDate()); }

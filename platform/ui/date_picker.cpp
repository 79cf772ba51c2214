#include "platform/ui/date_picker.h"

#include <algorithm>

#include "platform/foundation/calendar.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/format.h"

namespace ui {

DatePicker::DatePicker(Rect frame, int style, SelectionHandler onSelect)
    : View(frame), style_(style), onSelect_(std::move(onSelect)), date_(foundation::Date::now()) {}

foundation::Date DatePicker::limited(foundation::Date date) const {
  // The year wheel ends the range too.
  static const foundation::DateFormatter kYear("yyyy");
  const auto first = kYear.date(std::to_string(kFirstYear));
  const auto afterLast = kYear.date(std::to_string(kLastYear + 1));
  if (first && date < *first) date = *first;
  if (afterLast && date >= *afterLast) date = afterLast->addingTimeInterval(-60);
  if (minimumDate_ && date < *minimumDate_) date = *minimumDate_;
  if (maximumDate_ && date > *maximumDate_) date = *maximumDate_;
  return date;
}

void DatePicker::scrollToDate(foundation::Date date, bool) {
  date_ = limited(date);
  setNeedsDisplay();
}

void DatePicker::simulateSelection(foundation::Date date) {
  date_ = limited(date);
  setNeedsDisplay();
  if (!onSelect_) return;
  const auto parts = foundation::Calendar::current().components(date_);
  static const foundation::DateFormatter kWeekday("EEEE");
  using foundation::format;
  onSelect_(std::to_string(parts.year), format("%02d", parts.month), format("%02d", parts.day),
            format("%02d", parts.hour), format("%02d", parts.minute), kWeekday.string(date_));
}

}  // namespace ui

#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/date.h"
#include "platform/ui/view.h"

namespace ui {

// The wheel date picker: year, month, day and, unless the style is date-only (1), hour and
// minute wheels. The years run from kFirstYear to kLastYear. A selection by the user (not a
// scroll by the program) calls the handler with the year as a plain number, the month, day,
// hour and minute as two digits, and the weekday, in the device's zone and language.
// Main thread only.
class DatePicker : public View {
  FOUNDATION_CLASS(DatePicker)

 public:
  static constexpr int kFirstYear = 1915;
  static constexpr int kLastYear = 2049;
  static constexpr int kDateOnlyStyle = 1;

  using SelectionHandler = std::function<void(const std::string& year, const std::string& month,
                                              const std::string& day, const std::string& hour,
                                              const std::string& minute, const std::string& weekday)>;

  DatePicker(Rect frame, int style, SelectionHandler onSelect);

  int style() const { return style_; }
  std::optional<foundation::Date> minimumDate() const { return minimumDate_; }
  void setMinimumDate(std::optional<foundation::Date> date) { minimumDate_ = date; }
  std::optional<foundation::Date> maximumDate() const { return maximumDate_; }
  void setMaximumDate(std::optional<foundation::Date> date) { maximumDate_ = date; }
  bool isChange() const { return isChange_; }
  void setIsChange(bool change) { isChange_ = change; }
  // The date on the wheels.
  foundation::Date date() const { return date_; }
  // Turns the wheels to the date (kept inside the limits) without calling the handler.
  void scrollToDate(foundation::Date date, bool animated);
  void redraw() { setNeedsDisplay(); }

  // Test side: the user turns the wheels to the date (kept inside the limits); the handler
  // hears it.
  void simulateSelection(foundation::Date date);

 private:
  foundation::Date limited(foundation::Date date) const;

  int style_;
  SelectionHandler onSelect_;
  std::optional<foundation::Date> minimumDate_;
  std::optional<foundation::Date> maximumDate_;
  foundation::Date date_;
  bool isChange_ = false;
};

}  // namespace ui

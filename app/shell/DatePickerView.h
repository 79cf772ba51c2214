#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/view.h"

// A date-picker sheet with "取消" and "确定" at the bottom of a view. On "确定" the callback
// gets the chosen day as year, month and day joined by "-" (style 1), with the time after it
// otherwise. Main thread only.
class DatePickerView : public ui::View {
  FOUNDATION_CLASS(DatePickerView)

 public:
  using Clicked = std::function<void(const std::string& text)>;
  static constexpr double kSheetHeight = 260;

  // A hidden sheet added to `superView`.
  static std::shared_ptr<DatePickerView> initWithSuperView(ui::View& superView, int style, Clicked clicked);

  using ui::View::View;

  // Days from 1915-01-01 through today only.
  void setLimitDate();
  // Shows the sheet, animated, turned to the date the text gives in that format (today when it
  // does not parse).
  void showPicker(const std::string& dateText, const std::string& format);
  void btnSureClicked();
  void btnCancelClicked();

  bool isShown() const { return shown_; }
  const std::shared_ptr<ui::DatePicker>& picker() const { return picker_; }
  const std::shared_ptr<ui::Button>& btnSure() const { return btnSure_; }

 private:
  void hide();

  int style_ = 1;
  Clicked clicked_;
  bool shown_ = false;
  std::shared_ptr<ui::DatePicker> picker_;
  std::shared_ptr<ui::Button> btnSure_;
  std::shared_ptr<ui::Button> btnCancel_;
};

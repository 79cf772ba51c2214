#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/view.h"

// A date sheet over a whole view: the screen dims and a 240-point panel with "取消" and "确定"
// over a wheel date picker slides up from the bottom. "确定" hands over the text of the last
// wheel selection (or of the moment the sheet was made): "yyyy-MM-dd" in style 1 (date only),
// "yyyy-MM-dd HH:mm:00" in style 0. The sheet stays in its host between openings. Main thread
// only.
class DatePickerView : public ui::View {
  FOUNDATION_CLASS(DatePickerView)

 public:
  using Clicked = std::function<void(const std::string& text)>;
  static constexpr double kPanelHeight = 240;
  static constexpr double kOpenDuration = 0.1;
  static constexpr double kCloseDuration = 0.3;

  using ui::View::View;

  // initWithSuperView:DateStytle:DatePickeClickedBlock: a closed sheet added to `superView`.
  static std::shared_ptr<DatePickerView> initWithSuperView(ui::View& superView, int style, Clicked clicked);

  // Days from 1915-01-01 up to now.
  void setLimitDate();
  // Days from 1915-01-01 up to 2050-12-31.
  void setMaxDateAndLimit();
  // Latest date: the text without separators read as "yyyyMMddHHmmss"; unreadable: no limit.
  void setMaxDate(const std::string& dateText);
  // Latest date: the text read with the format; unreadable: now.
  void setMaxDate(const std::string& dateText, const std::string& format);
  // Earliest date: now (the arguments take no part).
  void setMinDate(const std::string& dateText, const std::string& format);
  void setIsChange(bool change);
  // Opens the sheet with the wheels at the date the text gives in that format (now when it
  // does not read).
  void showPicker(const std::string& dateText, const std::string& format);
  // The same with the text's digits read as "yyyyMMddHHmmss".
  void showPicker(const std::string& dateText);
  // Closes the sheet without calling back.
  void hiddenPicker();
  void btnSureClicked();
  void btnCancelClicked() { hiddenPicker(); }

  // The text without brackets, punctuation and blanks (removeOtherStr:).
  static std::string removeOtherStr(std::string_view text);

  int stytle() const { return stytle_; }
  const std::string& strDate() const { return strDate_; }
  bool isShown() const { return shown_; }
  const std::shared_ptr<ui::View>& viewBg() const { return viewBg_; }
  const std::shared_ptr<ui::DatePicker>& picker() const { return datePicker_; }
  const std::shared_ptr<ui::Button>& btnSure() const { return btnSure_; }
  const std::shared_ptr<ui::Button>& btnCancel() const { return btnCancel_; }

 private:
  void onWheelSelection(const std::string& year, const std::string& month, const std::string& day,
                        const std::string& hour, const std::string& minute);
  double hostHeight() const;

  int stytle_ = 1;
  Clicked clicked_;
  std::string strDate_;
  bool shown_ = false;
  std::shared_ptr<ui::View> viewBg_;
  std::shared_ptr<ui::DatePicker> datePicker_;
  std::shared_ptr<ui::Button> btnSure_;
  std::shared_ptr<ui::Button> btnCancel_;
};

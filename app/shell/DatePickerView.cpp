#include "app/shell/DatePickerView.h"

#include <utility>

#include "platform/base/date.h"
#include "platform/foundation/date_formatter.h"

namespace {

constexpr double kDateSheetSlide = 0.25;
constexpr double kDateBarHeight = 44;
constexpr const char* kFirstDay = "1915-01-01";

}  // namespace

std::shared_ptr<DatePickerView> DatePickerView::initWithSuperView(ui::View& superView, int style, Clicked clicked) {
  const ui::Rect bounds = superView.bounds();
  auto sheet = foundation::make<DatePickerView>(ui::Rect{0, bounds.height(), bounds.width(), kSheetHeight});
  sheet->style_ = style;
  sheet->clicked_ = std::move(clicked);
  sheet->setBackgroundColor(ui::Color::white());
  sheet->picker_ = foundation::make<ui::DatePicker>(
      ui::Rect{0, kDateBarHeight, bounds.width(), kSheetHeight - kDateBarHeight}, style, nullptr);
  sheet->addSubview(sheet->picker_);
  sheet->btnCancel_ = foundation::make<ui::Button>(ui::Rect{0, 0, 60, kDateBarHeight});
  sheet->btnCancel_->setTitle("取消");
  sheet->btnCancel_->addTarget(sheet->weakSelf<DatePickerView>(), &DatePickerView::btnCancelClicked,
                               ui::ControlEvent::TouchUpInside);
  sheet->addSubview(sheet->btnCancel_);
  sheet->btnSure_ = foundation::make<ui::Button>(ui::Rect{bounds.width() - 60, 0, 60, kDateBarHeight});
  sheet->btnSure_->setTitle("确定");
  sheet->btnSure_->addTarget(sheet->weakSelf<DatePickerView>(), &DatePickerView::btnSureClicked,
                             ui::ControlEvent::TouchUpInside);
  sheet->addSubview(sheet->btnSure_);
  sheet->setHidden(true);
  superView.addSubview(sheet);
  return sheet;
}

void DatePickerView::setLimitDate() {
  picker_->setMinimumDate(foundation::DateFormatter("yyyy-MM-dd").date(kFirstDay));
  picker_->setMaximumDate(foundation::Date::now());
}

void DatePickerView::showPicker(const std::string& dateText, const std::string& format) {
  const auto date = foundation::DateFormatter(format).date(dateText);
  picker_->scrollToDate(date.value_or(foundation::Date::now()), false);
  if (auto host = superview()) host->bringSubviewToFront(this);
  setHidden(false);
  shown_ = true;
  if (auto host = superview()) {
    const ui::Rect bounds = host->bounds();
    ui::View::animate(kDateSheetSlide, [this, bounds] {
      setFrame({0, bounds.height() - kSheetHeight, bounds.width(), kSheetHeight});
    });
  }
}

void DatePickerView::btnSureClicked() {
  const char* pattern = style_ == ui::DatePicker::kDateOnlyStyle ? "yyyy-MM-dd" : "yyyy-MM-dd HH:mm";
  const std::string text = foundation::DateFormatter(pattern).string(picker_->date());
  hide();
  if (clicked_) clicked_(text);
}

void DatePickerView::btnCancelClicked() { hide(); }

void DatePickerView::hide() {
  shown_ = false;
  setHidden(true);
  if (auto host = superview()) {
    const ui::Rect bounds = host->bounds();
    setFrame({0, bounds.height(), bounds.width(), kSheetHeight});
  }
}

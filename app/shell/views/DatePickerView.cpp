/*
 * Runs a date sheet that slides up inside a host view and hands the chosen date over as text.
 * initWithSuperView() builds it closed, showPicker() scrolls the wheels and slides the panel in,
 * and hiddenPicker() slides it out but leaves the sheet in the host for the next opening. Wheel
 * changes are stored as text in strDate_, which the sure button passes to the callback. The limit
 * setters parse their texts with a fixed locale and act on the wheel picker alone.
 */
#include "app/shell/views/DatePickerView.h"

#include <array>
#include <utility>

#include "platform/base/date.h"
#include "platform/foundation/date_formatter.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace {

constexpr const char* kSheetLocale = "en_US";
constexpr const char* kSheetFirstDay = "19150101";
constexpr const char* kSheetLastDay = "20501231";

// Gives no value when the text does not fit the format; each caller decides whether that means no
// limit or the present moment.
std::optional<foundation::Date> sheetDate(std::string_view text, const std::string& format) {
  return foundation::DateFormatter(format, kSheetLocale).date(text);
}

// The text handed over if no wheel selection ever arrives. In style 0 it carries the real seconds,
// whereas onWheelSelection() writes 00.
std::string sheetCreationText(int style) {
  const char* pattern = style == 0 ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd";
  return foundation::DateFormatter(pattern, kSheetLocale).string(foundation::Date::now());
}

std::shared_ptr<ui::Button> sheetButton(ui::Rect frame, const char* title) {
  auto button = foundation::make<ui::Button>(frame);
  button->setTitle(title);
  button->setTitleColor(ui::Color::black());
  button->titleLabel().setFont(ui::Font::system(15));
  return button;
}

}  // namespace

std::shared_ptr<DatePickerView> DatePickerView::initWithSuperView(ui::View& superView, int style, Clicked clicked) {
  const ui::Rect screen = ui::Screen::main().bounds();
  const double h = superView.bounds().height();
  auto sheet = foundation::make<DatePickerView>(ui::Rect{0, 0, screen.width(), screen.height()});
  sheet->setBackgroundColor(ui::Color::black().withAlpha(0.5));
  sheet->stytle_ = style;

  // Starts just below the host's bottom edge: in a host 800 high the closed panel is at y = 800
  // and the open one at 560.
  sheet->viewBg_ = foundation::make<ui::View>(ui::Rect{0, h, screen.width(), kPanelHeight});
  sheet->addSubview(sheet->viewBg_);
  // The sheet owns the picker and the buttons, so their callbacks hold it weakly; a strong
  // reference in the picker's callback would keep the sheet alive for good.
  std::weak_ptr<DatePickerView> weak = sheet->weakSelf<DatePickerView>();
  sheet->datePicker_ = foundation::make<ui::DatePicker>(
      ui::Rect{0, 50, screen.width(), 200}, style,
      [weak](const std::string& year, const std::string& month, const std::string& day, const std::string& hour,
             const std::string& minute, const std::string&) {
        if (auto self = weak.lock()) self->onWheelSelection(year, month, day, hour, minute);
      });
  sheet->viewBg_->addSubview(sheet->datePicker_);
  sheet->strDate_ = sheetCreationText(style);
  sheet->clicked_ = std::move(clicked);

  // Covers 20 to 70 in the panel while the picker starts at 50, so it is added after the picker to
  // lie on top where they overlap.
  auto bar = foundation::make<ui::View>(ui::Rect{0, 20, screen.width(), 50});
  bar->setBackgroundColor(ui::Color::rgb(244, 244, 244));
  sheet->btnSure_ = sheetButton({screen.width() - 60, 0, 50, 50}, "确定");
  sheet->btnSure_->addTarget(weak, &DatePickerView::btnSureClicked, ui::ControlEvent::TouchUpInside);
  sheet->btnCancel_ = sheetButton({5, 0, 50, 50}, "取消");
  sheet->btnCancel_->addTarget(weak, &DatePickerView::btnCancelClicked, ui::ControlEvent::TouchUpInside);
  bar->addSubview(sheet->btnSure_);
  bar->addSubview(sheet->btnCancel_);
  sheet->viewBg_->addSubview(bar);

  // Invisible until showPicker() sets the alpha to 1.
  sheet->setAlpha(0);
  superView.addSubview(sheet);
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weak, &DatePickerView::hiddenPicker);
  sheet->addGestureRecognizer(tap);
  return sheet;
}

void DatePickerView::onWheelSelection(const std::string& year, const std::string& month, const std::string& day,
                                      const std::string& hour, const std::string& minute) {
  // Styles other than 0 and 1 leave the earlier text as it is.
  if (stytle_ == 0) {
    strDate_ = year + "-" + month + "-" + day + " " + hour + ":" + minute + ":00";
  } else if (stytle_ == 1) {
    strDate_ = year + "-" + month + "-" + day;
  }
}

double DatePickerView::hostHeight() const {
  auto host = superview();
  // Without a host the screen's height stands in, so the panel positions can still be worked out.
  return host ? host->bounds().height() : ui::Screen::main().bounds().height();
}

void DatePickerView::setLimitDate() {
  datePicker_->setMinimumDate(sheetDate(kSheetFirstDay, "yyyyMMdd"));
  datePicker_->setMaximumDate(foundation::Date::now());
  datePicker_->redraw();
}

void DatePickerView::setMaxDateAndLimit() {
  datePicker_->setMinimumDate(sheetDate(kSheetFirstDay, "yyyyMMdd"));
  datePicker_->setMaximumDate(sheetDate(kSheetLastDay, "yyyyMMdd"));
}

void DatePickerView::setMaxDate(const std::string& dateText) {
  datePicker_->setMaximumDate(sheetDate(removeOtherStr(dateText), "yyyyMMddHHmmss"));
}

void DatePickerView::setMaxDate(const std::string& dateText, const std::string& format) {
  datePicker_->setMaximumDate(sheetDate(dateText, format).value_or(foundation::Date::now()));
}

void DatePickerView::setMinDate(const std::string&, const std::string&) {
  datePicker_->setMinimumDate(foundation::Date::now());
  datePicker_->redraw();
}

void DatePickerView::setIsChange(bool change) {
  datePicker_->setIsChange(change);
  datePicker_->redraw();
}

void DatePickerView::showPicker(const std::string& dateText, const std::string& format) {
  const foundation::Date date = sheetDate(dateText, format).value_or(foundation::Date::now());
  // Set outside the animation, so the dimming appears at once and the panel alone slides.
  setAlpha(1);
  datePicker_->scrollToDate(date, false);
  datePicker_->redraw();
  if (auto host = superview()) host->bringSubviewToFront(this);
  shown_ = true;
  // Read anew at each opening, so the panel lands at the bottom even if the host's height has
  // changed.
  const double h = hostHeight();
  std::weak_ptr<ui::View> panel = viewBg_;
  ui::View::animate(kOpenDuration, [panel, h] {
    if (auto view = panel.lock()) view->setFrame({0, h - kPanelHeight, view->frame().width(), kPanelHeight});
  });
}

void DatePickerView::showPicker(const std::string& dateText) { showPicker(removeOtherStr(dateText), "yyyyMMddHHmmss"); }

void DatePickerView::hiddenPicker() {
  // Changes at once, so isShown() is already false while the panel is still sliding out.
  shown_ = false;
  const double h = hostHeight();
  std::weak_ptr<DatePickerView> weak = weakSelf<DatePickerView>();
  ui::View::animate(kCloseDuration, [weak, h] {
    auto self = weak.lock();
    if (!self) return;
    self->viewBg_->setFrame({0, h, self->viewBg_->frame().width(), kPanelHeight});
    self->setAlpha(0);
  });
}

void DatePickerView::btnSureClicked() {
  // Closing comes first, so the callback finds the sheet marked as closed and may open it again.
  hiddenPicker();
  if (clicked_ && !strDate_.empty()) clicked_(strDate_);
}

// Turns "2020-01-02 03:04:05" into "20200102030405", the shape the fourteen-digit pattern expects.
// Characters outside the list, such as letters, "/" and ".", stay in the text.
std::string DatePickerView::removeOtherStr(std::string_view text) {
  static constexpr std::array<std::string_view, 25> kSeparators{
      "[", "]", "{", "}", "(", ")", "（", "）", "＜", "＞", "#", "%", "-",
      "*", "+", "=", "_", ":", "\\", "|", "~", "$", "^", "&", " "};
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t skip = 0;
    for (std::string_view mark : kSeparators) {
      // Compares whole marks, not single characters, because the full-width brackets take several
      // bytes in UTF-8 and must be skipped as a unit.
      if (text.substr(i).starts_with(mark)) {
        skip = mark.size();
        break;
      }
    }
    // Each round either copies one byte or skips one mark, so the index moves forward every time
    // and the loop ends.
    if (skip == 0) out += text[i++];
    i += skip;
  }
  return out;
}

/*
 * Checks a date sheet that slides up from the bottom of a host view and hands the chosen date back
 * as text. The fixture puts a host in the harness window and builds a sheet whose callback stores
 * its text in one shared optional, so a test can tell no report from a report. A sheet is opened,
 * its wheels are moved by a simulated selection, and the confirm call then delivers the text.
 */
#include "app/shell/views/DatePickerView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/date_formatter.h"
#include "platform/testing/harness.h"
#include "platform/ui/window.h"

namespace {

// The parse result is dereferenced unchecked, so the text must match the format.
foundation::Date day(const char* text, const char* format = "yyyy-MM-dd HH:mm") {
  return *foundation::DateFormatter(format).date(text);
}

class DateSheet : public ::testing::Test {
 protected:
  std::shared_ptr<DatePickerView> make(int style) {
    host = foundation::make<ui::View>(ui::Rect{0, 0, 320, 568});
    h.window().addSubview(host);
    // The callback captures the fixture, and each confirm overwrites the previous text.
    return DatePickerView::initWithSuperView(*host, style, [this](const std::string& text) { reported = text; });
  }

  testkit::Harness h;
  std::shared_ptr<ui::View> host;
  std::optional<std::string> reported;
};

TEST_F(DateSheet, WheelSelectionsGiveTheTextOfTheStyle) {
  auto birthday = make(1);
  birthday->setLimitDate();
  birthday->showPicker("1990-01-01", "yyyy-MM-dd");
  EXPECT_EQ(birthday->viewBg()->frame(), (ui::Rect{0, 568 - 240, 320, 240}));
  birthday->picker()->simulateSelection(day("1990-05-12 00:00"));
  birthday->btnSureClicked();
  EXPECT_EQ(reported, "1990-05-12");
  EXPECT_EQ(birthday->alpha(), 0);
  // The host is 568 high, so the closed panel starts just below its edge.
  EXPECT_EQ(birthday->viewBg()->frame().y(), 568);

  auto withTime = make(0);
  withTime->showPicker("20160303", "yyyyMMdd");
  withTime->picker()->simulateSelection(day("2016-03-03 08:05"));
  withTime->btnSureClicked();
  // Style 0 adds the time, with seconds even though the selection named none.
  EXPECT_EQ(reported, "2016-03-03 08:05:00");
}

TEST_F(DateSheet, ClosingNeverCallsBackAndBadDatesFallBackToNow) {
  auto sheet = make(1);
  const std::string created = sheet->strDate();
  EXPECT_EQ(created, foundation::DateFormatter("yyyy-MM-dd").string(foundation::Date::now()));
  // February has no day 32, so parsing fails and the wheels show today. Comparing by day text
  // keeps the time of day out of it.
  sheet->showPicker("1990-02-32", "yyyy-MM-dd");
  EXPECT_EQ(foundation::DateFormatter("yyyy-MM-dd").string(sheet->picker()->date()), created);
  sheet->btnCancelClicked();
  sheet->hiddenPicker();
  EXPECT_FALSE(reported.has_value());
  // Opening at a date moves only the wheels: a confirm reports the text made at creation.
  sheet->showPicker("1990-01-01", "yyyy-MM-dd");
  sheet->btnSureClicked();
  EXPECT_EQ(reported, created);
}

TEST(DateSheetText, SeparatorsGo) {
  EXPECT_EQ(DatePickerView::removeOtherStr("1990-01-01"), "19900101");
  EXPECT_EQ(DatePickerView::removeOtherStr("1990-01-01 08:05:00"), "19900101080500");
  EXPECT_EQ(DatePickerView::removeOtherStr("[a]{b}(c)（d）＜e＞#%*+=_\\|~$^&f"), "abcdef");
}

}  // namespace

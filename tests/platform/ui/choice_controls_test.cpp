#include <gtest/gtest.h>

#include "platform/ui/action_sheet.h"
#include "platform/ui/page_control.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch.h"
#include "platform/ui/table_view_cell.h"

namespace {

struct SheetRecorder : ui::ActionSheetDelegate {
  void clickedButton(ui::ActionSheet& sheet, int index) override {
    events.push_back("click " + sheet.buttonTitle(index) + (sheet.isVisible() ? " up" : " down"));
  }
  void didDismiss(ui::ActionSheet& sheet, int index) override {
    events.push_back("dismiss " + sheet.buttonTitle(index) + (sheet.isVisible() ? " up" : " down"));
  }
  std::vector<std::string> events;
};

TEST(ActionSheet, ButtonsRunDestructiveOthersCancelAndATapTakesTheSheetDown) {
  auto recorder = std::make_shared<SheetRecorder>();
  auto sheet = foundation::make<ui::ActionSheet>("", recorder, "取消", "删除", std::vector<std::string>{"30元", "50元"});
  EXPECT_EQ(sheet->numberOfButtons(), 4);
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->buttonTitle(1), "30元");
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  EXPECT_EQ(sheet->buttonIndex("50元"), 2);

  sheet->simulateClick(1);
  EXPECT_TRUE(recorder->events.empty()) << "a sheet that is not up takes no taps";

  auto host = foundation::make<ui::View>();
  sheet->showInView(*host);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->host(), host);
  sheet->simulateClick(2);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"click 50元 up", "dismiss 50元 down"}));
  EXPECT_FALSE(sheet->isVisible());
}

TEST(ActionSheet, WithoutCancelOrDestructiveTheOthersStartAtZero) {
  auto sheet = foundation::make<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(), "", "",
                                                 std::vector<std::string>{"a"});
  EXPECT_EQ(sheet->cancelButtonIndex(), -1);
  EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
  EXPECT_EQ(sheet->buttonTitle(0), "a");
  EXPECT_EQ(sheet->buttonTitle(1), "");
}

TEST(PageControl, TheCurrentPageStaysWithinThePages) {
  auto dots = foundation::make<ui::PageControl>();
  dots->setCurrentPage(3);
  EXPECT_EQ(dots->currentPage(), 0) << "no pages";
  dots->setNumberOfPages(3);
  dots->setCurrentPage(2);
  EXPECT_EQ(dots->currentPage(), 2);
  dots->setCurrentPage(7);
  EXPECT_EQ(dots->currentPage(), 2);
  dots->setNumberOfPages(1);
  EXPECT_EQ(dots->currentPage(), 0);
}

TEST(SegmentedControl, OnlyTheUsersChoiceSendsValueChanged) {
  auto control = foundation::make<ui::SegmentedControl>(std::vector<std::string>{"a", "b", "c"});
  int sent = 0;
  control->addAction([&](ui::Control&) { ++sent; }, ui::ControlEvent::ValueChanged);
  EXPECT_EQ(control->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
  control->setSelectedSegmentIndex(1);
  EXPECT_EQ(control->selectedSegmentIndex(), 1);
  EXPECT_EQ(sent, 0);
  control->simulateSelect(2);
  EXPECT_EQ(control->selectedSegmentIndex(), 2);
  EXPECT_EQ(sent, 1);
  control->simulateSelect(5);
  EXPECT_EQ(control->selectedSegmentIndex(), 2);
  EXPECT_EQ(sent, 1);
  control->simulateSelect(2);
  EXPECT_EQ(sent, 1) << "the segment already selected sends nothing";
  control->setSelectedSegmentIndex(9);
  EXPECT_EQ(control->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
}

TEST(Switch, KeepsItsOwnSizeSoThatACellCentresIt) {
  auto toggle = foundation::make<ui::Switch>(ui::Rect{0, 0, 80, 40});
  EXPECT_EQ(toggle->frame(), (ui::Rect{0, 0, 51, 31}));
  toggle->setFrame({5, 6, 100, 100});
  EXPECT_EQ(toggle->frame(), (ui::Rect{5, 6, 51, 31}));
  auto cell = foundation::make<ui::TableViewCell>();
  cell->setFrame({0, 0, 320, 45});
  cell->setAccessoryView(toggle);
  cell->layoutIfNeeded();
  EXPECT_EQ(toggle->frame(), (ui::Rect{320 - 15 - 51, 7, 51, 31}));
}

}  // namespace

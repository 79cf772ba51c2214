/*
 * Drives a bar of two equal buttons with a mark under the chosen one, both by taps and from code.
 * A tap moves the mark and reports the title with the bar's tag; choosing from code moves the mark
 * without a report. The fixture collects the reports in one list, so both paths can be compared.
 */
#include "app/shell/SelectView.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/view_controller.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

class ChoiceBar : public Screens {
 protected:
  void SetUp() override {
    host = foundation::make<ui::ViewController>();
    h.show(host);
    bar = foundation::make<SelectView>(std::vector<std::string>{"日榜", "总榜"},
                                       [this](const std::string& title, int tag) { told.emplace_back(title, tag); });
    bar->setTag(201);
    bar->setFrame({0, 64, 320, SelectView::kHeight});
    host->view()->addSubview(bar);
  }

  std::shared_ptr<ui::ViewController> host;
  std::shared_ptr<SelectView> bar;
  std::vector<std::pair<std::string, int>> told;
};

TEST_F(ChoiceBar, TheFirstIsChosenAtStartWithTheMarkUnderIt) {
  ASSERT_EQ(bar->buttons().size(), 2u);
  EXPECT_EQ(bar->buttons()[1]->frame(), (ui::Rect{160, 0, 160, 45}));
  EXPECT_TRUE(bar->buttons()[0]->isSelected());
  EXPECT_EQ(bar->buttons()[0]->currentTitleColor(), ui::Color::hex("fe4a7a"));
  EXPECT_EQ(bar->buttons()[1]->currentTitleColor(), ui::Color::hex("565859"));
  // Each button is 320 / 2 = 160 wide and the mark 30, so it starts at (160 - 30) / 2 = 65; under
  // the second button it starts at 160 + 65 = 225.
  EXPECT_EQ(bar->mark()->frame(), (ui::Rect{65, 43, 30, 2}));
}

TEST_F(ChoiceBar, ATapMovesTheMarkInATenthAndTellsTitleAndTag) {
  h.tap(bar->buttons()[1]);
  EXPECT_EQ(told, (std::vector<std::pair<std::string, int>>{{"总榜", 201}}));
  EXPECT_TRUE(bar->buttons()[1]->isSelected());
  EXPECT_FALSE(bar->buttons()[0]->isSelected());
  EXPECT_EQ(bar->mark()->frame(), (ui::Rect{225, 43, 30, 2}));
  ASSERT_FALSE(h.animations().empty());
  EXPECT_EQ(h.animations().back().duration, SelectView::kMarkMoveDuration);
  h.tap(bar->buttons()[1]);
  EXPECT_EQ(told.size(), 2u) << "the chosen one tells again";
}

TEST_F(ChoiceBar, ChoosingInCodeTellsNothing) {
  bar->setSelectIndex(1);
  EXPECT_TRUE(bar->buttons()[1]->isSelected());
  EXPECT_EQ(bar->mark()->frame().midX(), 240);
  // An index past the last button is ignored, and the earlier choice stays.
  bar->setSelectIndex(5);
  EXPECT_EQ(bar->selectIndex(), 1);
  EXPECT_TRUE(told.empty());
}

}  // namespace

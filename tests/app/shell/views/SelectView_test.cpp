/*
 * Drives a bar of three titles through taps, a selection set from code and a change of title. A
 * tap reaches two callbacks, one given the title and the bar's tag, the other the index, and each
 * appends to a local list that the test compares afterwards. The indicator slides, so its centre
 * is read after the clock has moved by kIndicatorMove.
 */
#include "app/shell/views/SelectView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/ui/window.h"

namespace {

TEST(SelectView, TapsSelectOneTitleAndTellBothCallbacks) {
  testkit::Harness h;
  std::vector<std::string> titles;
  std::vector<int> indexes;
  auto bar = SelectView::initWithArray({"日榜", "周榜", "总榜"},
                                       [&](const std::string& title, int tag) { titles.push_back(title + std::to_string(tag)); });
  bar->setTag(7);
  bar->setTypeClicked([&](int index) { indexes.push_back(index); });
  h.window().addSubview(bar);
  h.runUntilIdle();

  EXPECT_NEAR(bar->button(0)->frame().width(), 106.67, 0.01);
  EXPECT_TRUE(bar->button(0)->isSelected());
  EXPECT_NEAR(bar->labelSelect()->center().x, 53.33, 0.01);
  h.tap(bar->button(1));
  h.advance(SelectView::kIndicatorMove);
  // Three buttons share 320 points, so the second spans 106.67 to 213.33 and its centre is 160.
  EXPECT_NEAR(bar->labelSelect()->center().x, 160, 0.01);
  EXPECT_FALSE(bar->button(0)->isSelected());
  EXPECT_TRUE(bar->button(1)->isSelected());
  h.tap(bar->button(1));  // again: told again
  EXPECT_EQ(titles, (std::vector<std::string>{"周榜7", "周榜7"}));
  EXPECT_EQ(indexes, (std::vector<int>{1, 1}));

  // Paging by the user moves the selection without telling anyone.
  bar->setSelectIndex(2);
  h.advance(SelectView::kIndicatorMove);
  EXPECT_TRUE(bar->button(2)->isSelected());
  EXPECT_FALSE(bar->button(1)->isSelected());
  EXPECT_EQ(titles.size(), 2u);
  bar->refreashBtnTitle("月榜", 2);
  EXPECT_EQ(bar->button(2)->title(), "月榜");
}

}  // namespace

/*
 * Checks how a row of tag bubbles is measured, placed and coloured. Setting the tags creates one
 * label per tag that is shown, left to right, and either stops at the right edge or wraps, in
 * which case the view grows. A static height calculation has to agree with the wrapped result,
 * since it works without a view.
 */
#include "app/shell/views/FlagsView.h"

#include <gtest/gtest.h>

#include "platform/testing/harness.h"
#include "platform/ui/label.h"

namespace {

using foundation::make;

// At 13 points a CJK character is 13 wide: "旅行" is 26 + 5 = 31 wide, "美食家" 44.
const std::vector<std::string> kTags = {"旅行", "美食家", "音乐", "电影"};

std::vector<std::shared_ptr<ui::Label>> bubbles(const FlagsView& view) {
  std::vector<std::shared_ptr<ui::Label>> labels;
  // A subview that is not a label would appear here as null.
  for (const auto& subview : view.subviews()) labels.push_back(std::dynamic_pointer_cast<ui::Label>(subview));
  return labels;
}

class Flags : public ::testing::Test {
 protected:
  testkit::Harness h;
};

TEST_F(Flags, OneLineLeavesOutWhatDoesNotFit) {
  auto view = make<FlagsView>(ui::Rect{0, 0, 100, 20});
  view->setFlags(kTags, false);
  const auto labels = bubbles(*view);
  // The second tag ends at 36 + 44 = 80. The third would run from 85 to 116, past the width of
  // 100.
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->frame(), (ui::Rect{0, 0, 31, 20}));
  EXPECT_EQ(labels[1]->frame(), (ui::Rect{36, 0, 44, 20}));
  EXPECT_EQ(view->frame().height(), 20);
}

TEST_F(Flags, WrappingGivesTheHeightHeightAllPromises) {
  auto view = make<FlagsView>(ui::Rect{0, 0, 100, 20});
  view->setFlags(kTags, true);
  const auto labels = bubbles(*view);
  ASSERT_EQ(labels.size(), 4u);
  // A row is 20 high and the gap is 5, so the second row starts at 25 and ends at 45.
  EXPECT_EQ(labels[2]->frame(), (ui::Rect{0, 25, 31, 20}));
  EXPECT_EQ(labels[3]->frame(), (ui::Rect{36, 25, 31, 20}));
  EXPECT_EQ(view->frame().height(), 45);
  EXPECT_EQ(FlagsView::heightAll(kTags, 100), 45);
  EXPECT_EQ(FlagsView::heightAll({}, 100), 20);
  // Nine characters need 9 * 13 + 5 = 122, more than 50.
  EXPECT_EQ(FlagsView::heightAll({"很长很长的兴趣标签"}, 50), 45) << "a first tag too wide goes to the second line";
}

TEST_F(Flags, ColoursTurnEveryThreeTags) {
  auto view = make<FlagsView>(ui::Rect{0, 0, 320, 20});
  view->setFlags(kTags, false);
  const auto labels = bubbles(*view);
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0]->textColor(), ui::Color::hex("ff4e6e"));
  EXPECT_EQ(labels[1]->textColor(), ui::Color::hex("ffa200"));
  EXPECT_EQ(labels[2]->textColor(), ui::Color::hex("00b0ea"));
  // Index 3 wraps round to the first of the three colours.
  EXPECT_EQ(labels[3]->textColor(), ui::Color::hex("ff4e6e"));
  EXPECT_EQ(labels[3]->layer().borderColor(), ui::Color::hex("ff4e6e"));
  EXPECT_EQ(labels[3]->layer().borderWidth(), 0.8);

  view->setFlags({}, false);
  EXPECT_TRUE(view->subviews().empty());
}

}  // namespace

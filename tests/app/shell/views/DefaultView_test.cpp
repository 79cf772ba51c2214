/*
 * Checks the placeholder shown for an empty list, which stacks a centred picture, a grey message
 * and an optional button. Each position follows from the part above it, so the expected frames
 * also fix the gaps.
 */
#include "app/shell/views/DefaultView.h"

#include <gtest/gtest.h>

#include "tests/app/shell/screen_fixture.h"

namespace {

using EmptyState = Screens;

// "person" is 100 x 100.
TEST_F(EmptyState, APictureOverAGreyLineAndAButtonOnlyWhenAsked) {
  auto plain = foundation::make<DefaultView>(ui::Rect{0, 88, 320, 300}, "person", "暂无在线用户", "");
  EXPECT_FALSE(plain->buttonBottom());
  // The picture starts at 20 and is 100 high; a gap of 10 puts the text at 130.
  EXPECT_EQ(plain->labelMessage()->frame(), (ui::Rect{0, 130, 320, 17}));
  EXPECT_EQ(plain->labelMessage()->textColor(), ui::Color::hex("b6b6b6"));
  EXPECT_EQ(plain->subviews().front()->frame(), (ui::Rect{110, 20, 100, 100}));

  auto withButton = foundation::make<DefaultView>(ui::Rect{0, 0, 320, 300}, "person", "暂无", "person");
  int clicks = 0;
  withButton->btnBottomClicked([&] { ++clicks; });
  ASSERT_TRUE(withButton->buttonBottom());
  // The text ends at 130 + 17 = 147, and a gap of 20 gives 167.
  EXPECT_EQ(withButton->buttonBottom()->frame(), (ui::Rect{110, 167, 100, 40}));
  withButton->buttonBottom()->sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(clicks, 1);
}

}  // namespace

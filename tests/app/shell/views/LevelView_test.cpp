/*
 * Checks a name view that shrinks to its content, with a red name and a mark behind it for a VIP.
 * The last argument of the naming call selects between the two forms.
 */
#include "app/shell/views/LevelView.h"

#include <gtest/gtest.h>

#include "tests/app/shell/screen_fixture.h"

namespace {

using LevelName = Screens;

TEST_F(LevelName, AVipNameIsRedAndEndsAtTheVipMark) {
  auto plain = foundation::make<LevelView>(ui::Rect{100, 10, 100, 20});
  plain->setName("阿强", 16, 3, 0);
  EXPECT_EQ(plain->labelName()->textColor(), ui::Color::hex("3c3f41"));
  // Two characters at 16 points are 32 wide.
  EXPECT_EQ(plain->labelName()->frame(), (ui::Rect{0, 0, 32, 20}));
  EXPECT_TRUE(plain->imgVip()->isHidden());
  EXPECT_EQ(plain->frame(), (ui::Rect{100, 10, 32, 20})) << "exactly as wide as the name";

  auto vip = foundation::make<LevelView>(ui::Rect{100, 10, 100, 20});
  vip->setName("阿强", 16, 3, 2);
  EXPECT_EQ(vip->labelName()->textColor(), ui::Color::hex("ff0000"));
  EXPECT_FALSE(vip->imgVip()->isHidden());
  EXPECT_EQ(vip->imgVip()->image()->name(), "vip_list");
  // A gap of 3 after the name gives 35, and (20 - 11) / 2 = 4.5 centres the mark. It ends at 35 +
  // 28 = 63, the view's width.
  EXPECT_EQ(vip->imgVip()->frame(), (ui::Rect{35, 4.5, 28, 11}));
  EXPECT_EQ(vip->frame().width(), 63);
}

}  // namespace

#include "app/shell/views/CharmView.h"

#include <gtest/gtest.h>

#include "tests/app/shell/screen_fixture.h"

namespace {

using CharmBadge = Screens;

TEST_F(CharmBadge, TiersRunByTens) {
  struct Case {
    std::int64_t level;
    const char* text;
    const char* icon;
  };
  const Case cases[] = {{0, "LV 1", "newlv1"},   {1, "LV 1", "newlv1"},   {10, "LV 10", "newlv1"},
                        {11, "LV 11", "newlv2"}, {25, "LV 25", "newlv3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    auto badge = foundation::make<CharmView>(ui::Rect{10, 5, 60, CharmView::kBadgeHeight});
    badge->setFont(15, c.level);
    EXPECT_EQ(badge->labelLV()->text(), c.text);
    EXPECT_EQ(badge->imgLevel()->image()->name(), c.icon);
  }
}

// The icon is 25 x 25: the label starts after it and the pill under its middle.
TEST_F(CharmBadge, ThePillStartsUnderTheIconsMiddle) {
  auto badge = foundation::make<CharmView>(ui::Rect{10, 5, 60, CharmView::kBadgeHeight});
  badge->setFont(15, 7);
  EXPECT_EQ(badge->imgLevel()->frame(), (ui::Rect{0, 0, 25, 25}));
  EXPECT_EQ(badge->labelLV()->frame(), (ui::Rect{25, 0, 30 + 12.5, 25})) << "\"LV 7\" is 30 wide at 15 points";
  EXPECT_EQ(badge->imgBg()->frame(), (ui::Rect{12.5, 4, 55, 17}));
  EXPECT_EQ(badge->imgBg()->layer().cornerRadius(), 8.5);
  EXPECT_TRUE(badge->imgBg()->clipsToBounds());
  EXPECT_EQ(badge->frame(), (ui::Rect{10, 5, 67.5, 25}));
}

}  // namespace

/*
 * Checks a badge made of a round head button with a ring picture above it. Built in code, the
 * badge has both parts at once; built from a layout, it starts empty and creates them when it is
 * first given a frame. Later frames move the same parts, so references to them stay valid.
 */
#include "app/shell/views/GuardView.h"

#include <gtest/gtest.h>

#include "platform/testing/harness.h"

namespace {

using foundation::make;

class GuardBadge : public ::testing::Test {
 protected:
  testkit::Harness h{{.bundleRoot = VELQO_APP_RESOURCES}};
};

// A missing picture gives an empty name, so the comparison fails instead of dereferencing null.
std::string pictureName(const std::shared_ptr<ui::Image>& image) { return image ? image->name() : ""; }

TEST_F(GuardBadge, BuiltInCodeTheHeadSitsUnderTheRing) {
  auto badge = make<GuardView>(ui::Rect{10, 20, 83, 93});
  ASSERT_TRUE(badge->btnGuard());
  // The head is a square set in by 6 on each side: 83 - 12 = 71. Its radius of half that makes it
  // a circle.
  EXPECT_EQ(badge->btnGuard()->frame(), (ui::Rect{6, 6, 71, 71}));
  EXPECT_EQ(badge->btnGuard()->layer().cornerRadius(), 35.5);
  EXPECT_EQ(pictureName(badge->btnGuard()->backgroundImage()), "guardian_Bg");
  EXPECT_EQ(badge->imgBg()->frame(), (ui::Rect{0, 0, 83, 93}));
  EXPECT_EQ(pictureName(badge->imgBg()->image()), "guardian");
  EXPECT_EQ(badge->subviews().back(), badge->imgBg()) << "the ring lies over the head";
  EXPECT_EQ(badge->backgroundColor(), ui::Color::clear());
}

TEST_F(GuardBadge, FromALayoutItGetsItsPartsOnTheFirstLayoutOnly) {
  auto badge = make<GuardView>(ui::Rect{0, 0, 40, 40}, GuardView::Built::FromLayout);
  EXPECT_FALSE(badge->btnGuard());
  badge->setGuardWithFrame({5, 5, 60, 70});
  ASSERT_TRUE(badge->btnGuard());
  EXPECT_EQ(badge->frame(), (ui::Rect{5, 5, 60, 70}));
  // The inset grows with the width: 60 / 12 = 5 here, and 120 / 12 = 10 for the second frame
  // below.
  EXPECT_EQ(badge->btnGuard()->frame(), (ui::Rect{5, 5, 50, 50}));
  EXPECT_EQ(badge->btnGuard()->layer().cornerRadius(), 25);
  EXPECT_EQ(pictureName(badge->imgBg()->image()), "silverbg");
  EXPECT_EQ(badge->imgBg()->frame(), (ui::Rect{0, 0, 60, 70}));

  const auto head = badge->btnGuard();
  badge->setGuardWithFrame({0, 0, 120, 100});
  EXPECT_EQ(badge->btnGuard(), head);
  // Still one head and one ring: a second call must not add another pair.
  EXPECT_EQ(badge->subviews().size(), 2u);
  EXPECT_EQ(badge->btnGuard()->frame(), (ui::Rect{10, 10, 100, 100}));
}

}  // namespace

/*
 * Checks a list header whose picture follows the scroll offset and which can carry a further view
 * below. Scroll offsets change the picture's frame and the header's clipping, while the size at
 * creation is kept as the base for later layout.
 */
#include "app/shell/views/ParallaxHeaderView.h"

#include <gtest/gtest.h>

#include "platform/testing/harness.h"

namespace {

TEST(ParallaxHeader, PullingStretchesThePictureUpAndPushingSlidesItAtHalfSpeed) {
  testkit::Harness h;
  auto header = foundation::make<ParallaxHeaderView>(ui::Size{320, 120}, nullptr);
  EXPECT_EQ(header->imageView()->contentMode(), ui::ContentMode::ScaleAspectFill);
  header->layoutHeaderViewForScrollViewOffset({0, -50});
  // A pull of 50 moves the top to -50 and adds 50 to the height of 120. Clipping is off, or the
  // part above the header would be cut away.
  EXPECT_EQ(header->imageScrollView()->frame(), (ui::Rect{0, -50, 320, 170}));
  EXPECT_FALSE(header->clipsToBounds());
  header->layoutHeaderViewForScrollViewOffset({0, 50});
  // A push of 50 shifts the picture by 25; the height of 170 is left from the pull.
  EXPECT_EQ(header->imageScrollView()->frame(), (ui::Rect{0, 25, 320, 170}));
  EXPECT_TRUE(header->clipsToBounds());
  EXPECT_EQ(header->sizeOld(), (ui::Size{320, 120}));
}

TEST(ParallaxHeader, ABottomViewOverlapsThePictureAndSetsTheHeight) {
  testkit::Harness h;
  auto header = foundation::make<ParallaxHeaderView>(ui::Size{200, 180}, ui::Image::filled(ui::Color::red(), {2, 2}));
  auto bottom = foundation::make<ui::View>(ui::Rect{5, 0, 300, 163});
  header->addBottomViews(bottom, 41.5);
  EXPECT_EQ(bottom->frame(), (ui::Rect{5, 138.5, 300, 163}));
  // The bottom view starts at 180 - 41.5 = 138.5. The header becomes 320 wide although it was
  // created with 200.
  EXPECT_EQ(header->frame(), (ui::Rect{0, 0, 320, 138.5 + 163 - 2}));
  EXPECT_EQ(bottom->superview(), header.get());
  header->addBottomViews(bottom, 41);
  EXPECT_EQ(header->frame().height(), 139 + 163 - 2) << "measured from the size at creation";
}

}  // namespace

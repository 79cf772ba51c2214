/*
 * Checks a banner that adds itself to a host view and removes itself after a set time, in a
 * resting and a drop-down form.
 */
#include "app/shell/views/NoticeView.h"

#include <gtest/gtest.h>

#include "platform/testing/harness.h"
#include "platform/ui/window.h"

namespace {

TEST(NoticeBanner, BottomKindRestsAboveTheEdgeAndGoesAfterThreePointSix) {
  testkit::Harness h;
  auto host = foundation::make<ui::View>(ui::Rect{0, 0, 320, 568});
  h.window().addSubview(host);
  // A weak pointer keeps the test from prolonging the banner's life.
  std::weak_ptr<NoticeView> banner = NoticeView::AddNotice(*host);
  EXPECT_EQ(banner.lock()->frame(), (ui::Rect{0, 538, 320, 30}));
  h.advance(3.5);
  EXPECT_EQ(host->subviews().size(), 1u);
  h.advance(0.1);
  EXPECT_TRUE(host->subviews().empty());
  EXPECT_TRUE(banner.expired());
}

TEST(NoticeBanner, DropDownKindOpensAtItsYAndOutlivesItsScreen) {
  testkit::Harness h;
  auto host = foundation::make<ui::View>(ui::Rect{0, 0, 320, 568});
  std::weak_ptr<NoticeView> banner = NoticeView::AddNotice(*host, 64);
  h.advance(0.3);
  EXPECT_EQ(banner.lock()->frame(), (ui::Rect{0, 64, 320, 30}));
  // The banner outlasts its host and is released when its own time has run out, 4.2 seconds after
  // it opened.
  host.reset();
  EXPECT_FALSE(banner.expired());
  h.advance(3.9);
  EXPECT_TRUE(banner.expired());
}

}  // namespace

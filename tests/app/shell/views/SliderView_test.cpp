/*
 * Checks an endless slider built from a list with a copy of the last item in front and a copy of
 * the first behind. The timer or a drag moves the container by pages, and landing on a copy jumps
 * to the real item it stands for. The page control counts real items, so it runs one behind the
 * container's page. Notifications start and stop the same timer.
 */
#include "app/shell/views/SliderView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/testing/harness.h"
#include "platform/ui/window.h"

namespace {

class Slider : public ::testing::Test {
 protected:
  std::shared_ptr<SliderView> make(const std::vector<foundation::Value>& items) {
    auto slider = foundation::make<SliderView>(ui::Rect{0, 0, 320, 150}, [] {});
    h.window().addSubview(slider);
    slider->setupViews(items);
    return slider;
  }
  static int page(const SliderView& slider) {
    return static_cast<int>(slider.slideContainerView()->contentOffset().x / 320);
  }

  testkit::Harness h;
};

TEST_F(Slider, WrapsAroundEveryThreeSeconds) {
  auto slider = make({"A", "B", "C"});
  EXPECT_EQ(slider->focusNews(), (std::vector<foundation::Value>{"C", "A", "B", "C", "A"}));
  EXPECT_EQ(page(*slider), 1);
  EXPECT_EQ(slider->pageControl()->numberOfPages(), 3);
  EXPECT_EQ(slider->pageControl()->currentPage(), 0);
  // Two ticks go from page 1 to page 3, the real C.
  h.advance(SliderView::kTickSeconds * 2);
  EXPECT_EQ(page(*slider), 3);
  EXPECT_EQ(slider->pageControl()->currentPage(), 2);
  h.advance(SliderView::kTickSeconds);  // onto the copy of A: back to the real A at once
  EXPECT_EQ(page(*slider), 1);
  EXPECT_EQ(slider->pageControl()->currentPage(), 0);
}

TEST_F(Slider, SwipingBackFromTheFirstLandsOnTheLastAndRestartsTheTimer) {
  auto slider = make({"A", "B", "C"});
  // Dragging right from page 1 reaches page 0, the copy of C, and the slider then moves to page 3.
  slider->slideContainerView()->simulateDrag({300, 0});
  h.runUntilIdle();
  EXPECT_EQ(page(*slider), 3);
  EXPECT_EQ(slider->pageControl()->currentPage(), 2);
  EXPECT_TRUE(slider->isTimerRunning());
}

TEST_F(Slider, OneItemHasNoTimerAndNotificationsDriveIt) {
  auto slider = make({"A"});
  // A single item is padded too: A with a copy on either side makes three buttons.
  EXPECT_EQ(slider->buttons().size(), 3u);
  EXPECT_FALSE(slider->isTimerRunning());
  foundation::NotificationCenter::defaultCenter().post(SliderView::kRestartNotification);
  EXPECT_TRUE(slider->isTimerRunning());
  foundation::NotificationCenter::defaultCenter().post(SliderView::kCloseNotification);
  EXPECT_FALSE(slider->isTimerRunning());
}

}  // namespace

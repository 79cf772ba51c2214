#pragma once

#include "platform/ui/geometry.h"

namespace ui {

// The phone's screen: 320 x 568 points at 2 pixels per point unless a test picks another size
// (320 x 480, 375 x 667). Fixed bar heights of the platform are here too. Main thread only.
class Screen {
 public:
  static Screen& main();

  static constexpr double kStatusBarHeight = 20;
  static constexpr double kNavigationBarHeight = 44;
  static constexpr double kTabBarHeight = 49;
  static constexpr double kKeyboardHeight = 216;

  Rect bounds() const { return {{0, 0}, size_}; }
  double scale() const { return scale_; }

  // Test side.
  void setSizeForTest(Size size) { size_ = size; }
  void resetForTest() { *this = Screen(); }

 private:
  Size size_{320, 568};
  double scale_ = 2;
};

}  // namespace ui

#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/base/object.h"
#include "platform/testing/harness.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/color.h"
#include "platform/ui/render/render.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

// Pictures of views in a harness's key window, and what the tests ask of their pixels.
namespace render_test {

inline bool near(ui::Color a, ui::Color b) {
  constexpr double kTolerance = 2.5 / 255;
  return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance && std::abs(a.b - b.b) <= kTolerance &&
         std::abs(a.a - b.a) <= kTolerance;
}

// Pixels of `area` (in pixels) for which `test` holds.
inline int count(const ui::Bitmap& bitmap, const ui::Rect& area, const std::function<bool(ui::Color)>& test) {
  int n = 0;
  for (int y = static_cast<int>(area.y()); y < static_cast<int>(area.y() + area.height()); ++y) {
    for (int x = static_cast<int>(area.x()); x < static_cast<int>(area.x() + area.width()); ++x) {
      if (x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.height && test(bitmap.pixel(x, y))) ++n;
    }
  }
  return n;
}

inline bool clear(ui::Color c) { return c.a == 0; }
// Text ink on white: clearly darker than the background.
inline bool dark(ui::Color c) { return c.a > 0 && c.r + c.g + c.b < 2.4; }

inline std::shared_ptr<ui::View> coloured(ui::Rect frame, ui::Color color) {
  auto view = foundation::make<ui::View>(frame);
  view->setBackgroundColor(color);
  return view;
}

class Render : public ::testing::Test {
 protected:
  // Lays out and draws `root` in the key window, then takes its picture.
  ui::Bitmap picture(const std::shared_ptr<ui::View>& root, double scale = 1) {
    h_.window().addSubview(root);
    h_.runUntilIdle();
    return ui::renderView(*root, scale);
  }

  testkit::Harness h_;
};

}  // namespace render_test

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/media/gl_context.h"
#include "platform/ui/application.h"

// The RGB the GL display shows for a Y'CbCr colour (BT.601, video range), as its program
// computes it.
inline std::vector<int> bt601Rgb(int y, int u, int v) {
  const double luma = 1.16438355 * (y / 255.0 - 0.0625), cb = u / 255.0 - 0.5, cr = v / 255.0 - 0.5;
  auto channel = [](double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
  return {channel(luma + 1.596 * cr), channel(luma - 0.391 * cb - 0.813 * cr), channel(luma + 2.018 * cb)};
}

// Tests that draw through a GL display: skipped on a machine without an EGL device, otherwise
// run with the application active, as a display draws only then. A subclass's SetUp calls this
// one first and returns when IsSkipped().
class GlDisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!media::GLContext::available())
      GTEST_SKIP() << "no EGL device: " << media::GLContext::unavailableReason()
                   << " (install libegl-mesa0 and libgl1-mesa-dri)";
    ui::Application::shared().becomeActive();
  }
};

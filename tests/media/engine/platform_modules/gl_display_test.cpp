/*
 * Tests check the GL display in two layers: its arithmetic and error reporting, which need no GL
 * context, and its drawing, judged by reading back presented pixels. A drawing test hands an I420
 * picture to the display's helper, draws, and compares pixels with the colour computed by
 * bt601Rgb(). Those tests are skipped where there is no EGL device.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gl_display_fixture.h"
#include "media/engine/platform_modules/QVIOSDisplay.h"
#include "media/engine/platform_modules/opengles_display.h"
#include "platform/base/log.h"
#include "platform/media/gl_context.h"
#include "platform/ui/application.h"

namespace {

using namespace mediaengine;

// The area is one unit wide and high around the origin, and sizes are cut to whole pixels. 240×320
// widened to 320 becomes 426 high, and 426 / 480 / 2 = 0.44375. Turned, 320×240 grows to the
// height of 320 and is 426 wide on 480, which gives the same number for x.
TEST(GlDisplayFit, KeepsTheAspectRatioInsideTheDrawingArea) {
  struct Case {
    int pw, ph, orientation;
    float x, y;  // right and top corner
  } cases[] = {
      {240, 320, 0, 0.5f, 0.44375f},
      {320, 240, 0, 0.5f, 0.25f},
      // Turned: the 480×320 screen is wider than high, so the height is the limit.
      {320, 240, 90, 0.44375f, 0.5f},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.pw) + "x" + std::to_string(row.ph) + "@" + std::to_string(row.orientation));
    float v[8];
    ogl_display_fit_quad(320, 480, row.orientation, row.pw, row.ph, 0, 0, 1, 1, v);
    EXPECT_FLOAT_EQ(v[0], -row.x);
    EXPECT_FLOAT_EQ(v[1], -row.y);
    EXPECT_FLOAT_EQ(v[6], row.x);
    EXPECT_FLOAT_EQ(v[7], row.y);
  }
}

// A power of two stays as it is, and 0x80000001 gives 0 because the next power, 2^32, doesn't fit
// in 32 bits. The matrix is column-major: with near 0 and far 0.5, the depth scale is -2 / 0.5 =
// -4 and the offset -1.
TEST(GlDisplayMath, PowersOfTwoAndTheOrthographicBox) {
  EXPECT_EQ(next_power_of_two(352), 512u);
  EXPECT_EQ(next_power_of_two(512), 512u);
  EXPECT_EQ(next_power_of_two(0), 1u);
  EXPECT_EQ(next_power_of_two(0x80000001u), 0u);
  float m[16];
  make_ortho_matrix(-0.5f, 0.5f, -0.5f, 0.5f, 0, 0.5f, m);
  EXPECT_FLOAT_EQ(m[0], 2);
  EXPECT_FLOAT_EQ(m[5], 2);
  EXPECT_FLOAT_EQ(m[10], -4);
  EXPECT_FLOAT_EQ(m[14], -1);
  EXPECT_FLOAT_EQ(m[15], 1);
  EXPECT_FLOAT_EQ(m[12], 0);
}

// Stands in for GL's error queue: a call to takePendingError() uses up one error.
unsigned int pendingErrors = 0;
unsigned int takePendingError() {
  if (pendingErrors == 0) return GL_NO_ERROR;
  --pendingErrors;
  return GL_INVALID_VALUE;
}

// The limit ends the loop even if the source keeps giving errors. Of 12, ten are reported, counted
// down from 10 to 1, and two are left for the next call.
TEST(GlDisplayErrors, ReportsAtMostTenErrorsPerCall) {
  std::vector<std::string> lines;
  foundation::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
  pendingErrors = 12;
  EXPECT_EQ(report_gl_errors("glDrawArrays(GL_TRIANGLE_STRIP, 0, 4)", takePendingError), 10);
  EXPECT_EQ(pendingErrors, 2u);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.front(), "[10]GL error: 'glDrawArrays(GL_TRIANGLE_STRIP, 0, 4)' -> GL_INVALID_VALUE\n");
  EXPECT_EQ(lines.back(), "[ 1]GL error: 'glDrawArrays(GL_TRIANGLE_STRIP, 0, 4)' -> GL_INVALID_VALUE\n");
  EXPECT_EQ(report_gl_errors("again", takePendingError), 2);
  foundation::setLogSink({});
}

// Solid I420 picture of one colour.
std::vector<uint8_t> solidPicture(int w, int h, uint8_t y, uint8_t u, uint8_t v) {
  // For 320×240, luma takes 76,800 bytes, U runs to 96,000 and V to 115,200.
  std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 3 / 2, y);
  std::fill(picture.begin() + w * h, picture.begin() + w * h * 5 / 4, u);
  std::fill(picture.begin() + w * h * 5 / 4, picture.end(), v);
  return picture;
}

class GlDisplayTest : public GlDisplayFixture {
 protected:
  void SetUp() override {
    GlDisplayFixture::SetUp();
    // A skip in the base SetUp() returns from that function alone, so it is checked again here.
    // TearDown() still runs then, with no display.
    if (IsSkipped()) return;
    parent = foundation::make<ui::View>(ui::Rect(0, 0, 320, 480));
    display = foundation::make<QVIOSDisplay>(ui::Rect(0, 0, 320, 480));
    display->setImageView(parent);
    display->startRendering();
    display->drawView();  // gives the layer its storage and the drawing state its slots
  }
  void TearDown() override {
    if (display) display->stopRendering();
    display.reset();
  }
  void show(const std::vector<uint8_t>& picture, int w, int h) {
    DisplayPicture record{const_cast<uint8_t*>(picture.data()), w, h, static_cast<int32_t>(picture.size())};
    ogl_display_set_remote_yuv(display->helper(), &record);
    display->drawView();
  }
  std::vector<int> pixelAt(int x, int y) {
    int w = 0, h = 0;
    const auto pixels = display->context()->presentedPixels(w, h);
    const size_t at = (static_cast<size_t>(y) * w + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
  }

  std::shared_ptr<ui::View> parent;
  std::shared_ptr<QVIOSDisplay> display;
};

void expectNear(const std::vector<int>& got, const std::vector<int>& want, int tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
}

// The picture covers rows 120 to 360, so row 130 lies just inside and rows 100 and 380 outside.
// Colours may be off by 2 from rounding; the cleared black must be exact.
TEST_F(GlDisplayTest, ASolidPictureReadsBackInBt601Colours) {
  EXPECT_EQ(display->superview(), parent.get());
  const auto picture = solidPicture(320, 240, 81, 90, 240);
  show(picture, 320, 240);
  // 320×240 on 320×480 fills the width and the middle half of the height.
  expectNear(pixelAt(160, 240), bt601Rgb(81, 90, 240), 2);
  expectNear(pixelAt(10, 130), bt601Rgb(81, 90, 240), 2);
  expectNear(pixelAt(160, 100), {0, 0, 0}, 0);  // above the picture: cleared black
  expectNear(pixelAt(160, 380), {0, 0, 0}, 0);
}

TEST_F(GlDisplayTest, TexturesArePowersOfTwoAndTheirExtentsCoverThePicture) {
  const auto picture = solidPicture(352, 288, 145, 54, 34);
  show(picture, 352, 288);
  const auto info = ogl_display_slot_info(display->helper(), 0);
  EXPECT_EQ(info.textureWidth, 512);
  EXPECT_EQ(info.textureHeight, 512);
  // Dividing by the texture size plus one ends sampling at 351.3 texels, inside the last picture
  // column rather than in the padding.
  EXPECT_FLOAT_EQ(info.extentX, 352.0f / 513.0f);
  EXPECT_FLOAT_EQ(info.extentY, 288.0f / 513.0f);
  expectNear(pixelAt(160, 240), bt601Rgb(145, 54, 34), 2);
}

TEST_F(GlDisplayTest, AZeroWidePictureIsReportedAndNotUploaded) {
  std::vector<std::string> lines;
  foundation::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
  const auto picture = solidPicture(320, 240, 81, 90, 240);
  show(picture, 320, 240);
  // The buffer isn't empty, so the zero width is what gets the picture refused.
  std::vector<uint8_t> empty(16, 0);
  show(empty, 0, 240);
  foundation::setLogSink({});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Incoherent image size: 0x240\n"), lines.end());
  EXPECT_EQ(ogl_display_slot_info(display->helper(), 0).pictureWidth, 320);
  expectNear(pixelAt(160, 240), bt601Rgb(81, 90, 240), 2);  // the previous textures stay
}

TEST_F(GlDisplayTest, StoppingLeavesTheWindowAndClearsOnce) {
  // White, so that black read back afterwards proves the clearing.
  const auto picture = solidPicture(320, 240, 235, 128, 128);
  show(picture, 320, 240);
  const int presented = display->context()->presentedFrames();
  display->stopRendering();
  EXPECT_EQ(display->superview(), nullptr);
  EXPECT_EQ(display->context()->presentedFrames(), presented + 1);
  expectNear(pixelAt(160, 240), {0, 0, 0}, 0);
}

}  // namespace

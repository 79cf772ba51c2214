/*
 * Checks the render module's bookkeeping and window handling by calling it directly, with no
 * engine and no drawing. Each test builds its own module on the fixture's window, or on none, and
 * reads back what the module, its streams and its renderer report. The display is put into the
 * window by work posted to the main run loop, so a test that looks for it there must run that loop
 * first.
 */
#include <gtest/gtest.h>

#include "media/engine/platform_modules/QVIOSDisplay.h"
#include "media/engine/platform_modules/opengles_display.h"
#include "media/engine/platform_modules/video_render_iphone.h"
#include "platform/base/run_loop.h"
#include "platform/ui/screen.h"

namespace {

using namespace mediaengine;

// The render module of a 240×320 window; its display needs no GL for these checks.
class RenderModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = foundation::make<ui::View>(ui::Rect(0, 0, 240, 320));
  }
  // The module is local to the test body and already destroyed here; what it posted still runs
  // while the window exists.
  void TearDown() override { foundation::RunLoop::main().runUntilIdle(); }

  std::shared_ptr<ui::View> window;
};

TEST_F(RenderModuleTest, AStreamIdIsTakenOnceAndKeepsItsZOrderAndPosition) {
  VideoRenderIPhoneImpl windowed(5, 4, window.get(), false);
  ASSERT_EQ(windowed.Init(), 0);
  auto* first = windowed.AddIncomingRenderStream(3, 2, 0.0f, 0.0f, 1.0f, 1.0f);
  ASSERT_NE(first, nullptr);
  // The refused second add asks for z-order 7 and half the window; the properties read below are
  // still those of the first add.
  EXPECT_EQ(windowed.AddIncomingRenderStream(3, 7, 0.0f, 0.0f, 0.5f, 0.5f), nullptr);
  uint32_t zOrder = 0;
  float left = -1, top = -1, right = -1, bottom = -1;
  ASSERT_EQ(windowed.GetIncomingRenderStreamProperties(3, zOrder, left, top, right, bottom), 0);
  EXPECT_EQ(zOrder, 2u);
  EXPECT_EQ(left, 0.0f);
  EXPECT_EQ(top, 0.0f);
  EXPECT_EQ(right, 1.0f);
  EXPECT_EQ(bottom, 1.0f);
  EXPECT_EQ(windowed.GetIncomingRenderStreamProperties(4, zOrder, left, top, right, bottom), -1);
  EXPECT_EQ(windowed.DeleteIncomingRenderStream(3), 0);
  EXPECT_EQ(windowed.GetIncomingRenderStreamProperties(3, zOrder, left, top, right, bottom), -1);
  EXPECT_EQ(windowed.DeleteIncomingRenderStream(3), 0) << "not an error at the module level";
}

TEST_F(RenderModuleTest, TheFirstFrameResizesTheChannelFromOneByOne) {
  VideoRenderIPhoneImpl windowed(5, 4, window.get(), false);
  ASSERT_EQ(windowed.Init(), 0);
  // The module hands out a base pointer; the cast gives access to the size and stream count that
  // the checks below read.
  auto* stream = static_cast<VideoChannelNSOpenGL*>(windowed.AddIncomingRenderStream(1, 2, 0, 0, 1, 1));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->width(), 1);
  EXPECT_EQ(stream->height(), 1);
  I420Frame frame;
  frame.allocate(320, 240);
  EXPECT_EQ(stream->RenderFrame(1, frame), 0);
  EXPECT_EQ(stream->width(), 320);
  EXPECT_EQ(stream->height(), 240);
  // 320×240 is already the size after the frame above, so this call takes the path where nothing
  // is resized.
  EXPECT_EQ(stream->FrameSizeChange(320, 240, 4), 0);
  EXPECT_EQ(stream->numberOfStreams(), 4) << "an unchanged size only stores the stream count";
}

TEST_F(RenderModuleTest, AnswersTheFixedQueries) {
  VideoRenderIPhoneImpl module(5, 4, window.get(), false);
  ASSERT_EQ(module.Init(), 0);
  EXPECT_EQ(module.RenderType(), 4);
  EXPECT_EQ(module.PerferedVideoType(), 0);
  EXPECT_FALSE(module.FullScreen());
  ui::Screen::main().setSizeForTest({320, 480});
  uint32_t width = 0, height = 0;
  EXPECT_EQ(module.GetScreenResolution(width, height), 0);
  // The screen is shared by the whole process, so the test size is undone before the results are
  // checked; the height answered is 480 - 20 = 460, the width is unchanged.
  ui::Screen::main().resetForTest();
  EXPECT_EQ(width, 320u);
  EXPECT_EQ(height, 460u);
  EXPECT_EQ(module.FullScreenRender(nullptr, true), -1);
}

TEST_F(RenderModuleTest, WithoutAWindowInitFailsAndChangingWindowCreatesTheDisplay) {
  VideoRenderIPhoneImpl bare(6, 4, nullptr, false);
  EXPECT_EQ(bare.Init(), -1);
  // A failed Init still leaves a renderer, but one without a display. Given a null window, the
  // renderer answers 0 and creates nothing, while the module answers -1.
  ASSERT_NE(bare.renderer(), nullptr);
  EXPECT_EQ(bare.renderer()->display(), nullptr);
  EXPECT_EQ(bare.renderer()->ChangeWindow(nullptr), 0);
  EXPECT_EQ(bare.renderer()->display(), nullptr);
  EXPECT_EQ(bare.ChangeWindow(nullptr), -1);
  EXPECT_EQ(bare.ChangeWindow(window.get()), 0);
  ASSERT_NE(bare.renderer()->display(), nullptr);
  EXPECT_EQ(bare.renderer()->display()->imageView(), window);
  foundation::RunLoop::main().runUntilIdle();  // the posted start puts it into the window
  EXPECT_EQ(bare.renderer()->display()->superview(), window.get());
  RenderRect rect;
  ASSERT_EQ(bare.renderer()->GetWindowRect(rect), 0);
  EXPECT_EQ(rect.right, 240);
  EXPECT_EQ(rect.bottom, 320);
}

}  // namespace

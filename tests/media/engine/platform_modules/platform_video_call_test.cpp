/*
 * Runs a whole video call inside one process and checks the picture at its far end. The fixture
 * gives both engines the same environment; the test then joins them over loopback, with A
 * capturing, encoding and sending, and B decoding into a display under its window. The test thread
 * doubles as the main thread: it runs the posted work, redraws, and compares four pixels with the
 * camera's known pattern until they match or the time is up. The environment is replaced only
 * after both engines are gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "../video_engine_fixture.h"
#include "gl_display_fixture.h"
#include "media/engine/platform_modules/QVIOSDisplay.h"
#include "media/engine/platform_modules/platform_modules.h"
#include "media/engine/video/video_engine_impl.h"
#include "platform/base/run_loop.h"
#include "platform/media/capture_session.h"
#include "platform/media/gl_context.h"
#include "platform/ui/application.h"

namespace {

using namespace mediaengine;

// Lock and list are globals because the size callback is a plain function with no pointer to the
// test; the lock covers a callback that comes on another thread.
std::mutex platformCallSizeLock;
std::vector<std::pair<int, int>> platformCallSizes;
int recordPlatformCallSize(int width, int height, int) {
  std::lock_guard guard(platformCallSizeLock);
  platformCallSizes.emplace_back(width, height);
  return 0;
}

// The RGB the display shows for a pattern colour.
std::vector<int> patternRgb(const media::PatternColour& colour) {
  return bt601Rgb(colour.y, colour.cb, colour.cr);
}

// Two engines in one process on the platform modules: A films with the stand-in camera and
// sends H.264, B draws what it receives into an off-screen GL display inside a 240×320 view.
class PlatformVideoCallTest : public GlDisplayFixture {
 protected:
  void SetUp() override {
    GlDisplayFixture::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be looked for here
    // before any engine is made.
    if (IsSkipped()) return;
    Environment environment;
    environment.bindAddress = "127.0.0.1";
    usePlatformModules(environment);
    setEnvironment(environment);
    engineA_ = std::make_unique<VideoEngineImpl>();
    engineB_ = std::make_unique<VideoEngineImpl>();
    windowB_ = foundation::make<ui::View>(ui::Rect(0, 0, 240, 320));
    std::lock_guard guard(platformCallSizeLock);
    platformCallSizes.clear();
  }
  void TearDown() override {
    // After a skipped SetUp engineA_ is null, and captureId_ stays -1 until a device is allocated,
    // so capture is stopped only where it can have begun.
    if (engineA_ && captureId_ >= 0) engineA_->StopCapture(captureId_);
    foundation::RunLoop::main().runUntilIdle();
    engineA_.reset();
    engineB_.reset();
    foundation::RunLoop::main().runUntilIdle();
    setEnvironment({});  // releases the cameras, whose views leave on the main thread
    foundation::RunLoop::main().runUntilIdle();
  }

  // Finds the display by its type among the window's subviews; null for as long as none has been
  // put there.
  std::shared_ptr<QVIOSDisplay> displayOfB() {
    for (auto& view : windowB_->subviews())
      if (auto display = std::dynamic_pointer_cast<QVIOSDisplay>(view)) return display;
    return nullptr;
  }
  // True when the four quadrants of the drawn picture show the pattern's colours.
  bool showsPattern(const QVIOSDisplay& display) {
    int w = 0, h = 0;
    const auto pixels = display.context()->presentedPixels(w, h);
    if (w != 240 || h != 320) return false;
    const int centres[4][2] = {{60, 80}, {180, 80}, {60, 240}, {180, 240}};
    for (int q = 0; q < 4; ++q) {
      const auto want = patternRgb(media::kPatternQuadrants[q]);
      // Four bytes a pixel, row by row: for q = 3 the centre (180, 240) gives (240 * 240 + 180) *
      // 4 = 231120. The fourth byte is not compared, and each of the others may be off by up to
      // 24, which leaves room for the losses of video coding.
      const size_t at = (static_cast<size_t>(centres[q][1]) * w + centres[q][0]) * 4;
      for (int c = 0; c < 3; ++c)
        if (std::abs(pixels[at + c] - want[c]) > 24) return false;
    }
    return true;
  }

  std::unique_ptr<VideoEngineImpl> engineA_, engineB_;
  std::shared_ptr<ui::View> windowB_;
  int channelA_ = -1, channelB_ = -1, captureId_ = -1;
};

TEST_F(PlatformVideoCallTest, TheStandInCameraIsFilmedSentAndDrawnAtThePeer) {
  ASSERT_NO_FATAL_FAILURE(openLoopbackChannels(*engineA_, *engineB_, channelA_, channelB_));
  VideoCodec codec;
  ASSERT_EQ(engineA_->GetCodec(1, codec), 0);
  ASSERT_STREQ(codec.plName, "H264");
  ASSERT_EQ(engineA_->SetSendCodec(channelA_, codec), 0);
  ASSERT_EQ(engineB_->SetReceiveCodec(channelB_, codec), 0);
  ASSERT_EQ(engineB_->AddRenderer(channelB_, windowB_.get(), 2, recordPlatformCallSize, 0, 0, 1, 1), 0);
  // B renders and receives before A starts to send, so the first packets find it ready.
  ASSERT_EQ(engineB_->StartRender(channelB_), 0);
  ASSERT_EQ(engineB_->StartReceive(channelB_), 0);
  ASSERT_EQ(engineA_->StartSend(channelA_), 0);

  ASSERT_EQ(engineA_->NumberOfCaptureDevices(), 2);
  char name[64], uniqueId[128];
  ASSERT_EQ(engineA_->GetCaptureDevice(0, name, sizeof name, uniqueId, sizeof uniqueId), 0);
  EXPECT_STREQ(name, "Back Camera");
  ASSERT_EQ(engineA_->NumberOfCapabilities(uniqueId, sizeof uniqueId), 3);
  CaptureCapability capability;
  ASSERT_EQ(engineA_->GetCaptureCapability(uniqueId, sizeof uniqueId, 2, capability), 0);
  ASSERT_EQ(engineA_->AllocateCaptureDevice(uniqueId, sizeof uniqueId, captureId_), 0);
  ASSERT_EQ(engineA_->ConnectCaptureDevice(captureId_, channelA_), 0);
  ASSERT_EQ(engineA_->StartCapture(captureId_, capability), 0);

  // The main thread: posted camera and display work, and a redraw now and then.
  bool seen = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Posted work runs only while this thread runs the loop, so the test polls instead of blocking
  // on the picture.
  while (!seen && std::chrono::steady_clock::now() < until) {
    foundation::RunLoop::main().runUntilIdle();
    if (auto display = displayOfB()) {
      display->drawView();
      seen = showsPattern(*display);
    }
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(seen) << "B's display never showed A's camera pattern";
  std::lock_guard guard(platformCallSizeLock);
  // Fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(platformCallSizes.empty());
  EXPECT_EQ(platformCallSizes.front(), std::make_pair(480, 640));
}

}  // namespace

/*
 * Tests take the camera module from its device list to a delivered I420 picture, stepping the
 * camera by hand except in the paced test. Starts, stops and preview changes are posted to the
 * main run loop, so a test drains it before looking at the session or the view tree. A picture
 * goes from the session through the capture view, is cropped and turned on the way, and ends in
 * the registered sink. Orientation, system version, pacing and log sink are process-wide, so the
 * fixture resets them around a test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "media/engine/platform_modules/QVIOSCaptureKRT.h"
#include "media/engine/platform_modules/biplanar_to_i420.h"
#include "media/engine/platform_modules/video_capture_ios.h"
#include "media/engine/video_capture/video_devices.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/media/capture_session.h"
#include "platform/ui/device.h"

namespace {

using mediaengine::CaptureCapability;
using mediaengine::I420Frame;
using mediaengine::QVIOSCaptureKRT;
using mediaengine::videocapturemodule::VideoCaptureiOS;
using mediaengine::videocapturemodule::VideoCaptureiOSDeviceInfo;

constexpr const char* kBackCamera = "com.apple.avfoundation.avcapturedevice.built-in_video:0";

// The lock is there for the paced test, where pictures arrive on another thread; that test reads
// through count() alone. The others index frames directly, since the picture has been handed over
// by the time deliverFrameForTest() returns.
class CollectingSink : public mediaengine::VideoFrameSink {
 public:
  void onCapturedFrame(const I420Frame& frame) override {
    std::lock_guard guard(lock);
    frames.push_back(frame);
  }
  size_t count() {
    std::lock_guard guard(lock);
    return frames.size();
  }
  std::mutex lock;
  std::vector<I420Frame> frames;
};

// Runs the capture module's main-thread work on the test thread; no paced camera.
class CameraModuleTest : public ::testing::Test {
 protected:
  // With pacing off before a session exists, picture counts are exact. The log sink captures this
  // fixture, so it has to go before the fixture does.
  void SetUp() override {
    media::CaptureSession::setPacedForTest(false);
    ui::Device::current().resetForTest();
    foundation::setLogSink([this](std::string_view line) { logs.emplace_back(line); });
  }
  // The loop is drained after the release so that work still queued runs while the sink and the
  // log list exist. A test that releases the module itself must set the pointer to null, or it
  // would be released twice here.
  void TearDown() override {
    if (module) module->Release();
    foundation::RunLoop::main().runUntilIdle();
    foundation::setLogSink({});
    media::CaptureSession::setPacedForTest(true);
    ui::Device::current().resetForTest();
  }
  // Opens the back camera and starts it with capability `number` of the table.
  QVIOSCaptureKRT& startCamera(int number) {
    module = VideoCaptureiOS::Create(7, kBackCamera);
    EXPECT_NE(module, nullptr);
    module->RegisterCaptureDataCallback(&sink);
    CaptureCapability capability;
    VideoCaptureiOSDeviceInfo(0).GetCapability(kBackCamera, static_cast<uint32_t>(number), capability);
    EXPECT_EQ(module->StartCapture(capability), 0);
    foundation::RunLoop::main().runUntilIdle();  // the posted start
    return *module->captureDevice()->view();
  }
  bool logged(const std::string& text) const {
    for (const auto& line : logs)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  VideoCaptureiOS* module = nullptr;
  CollectingSink sink;
  std::vector<std::string> logs;
};

TEST_F(CameraModuleTest, ListsTheCamerasWithThreePortraitCapabilities) {
  VideoCaptureiOSDeviceInfo info(0);
  ASSERT_EQ(info.NumberOfDevices(), 2u);
  char name[64], unique[128];
  ASSERT_EQ(info.GetDeviceName(1, name, sizeof name, unique, sizeof unique), 0);
  EXPECT_STREQ(name, "Front Camera");
  EXPECT_EQ(info.GetDeviceName(2, name, sizeof name, unique, sizeof unique), -1);
  // Filled with x, so the empty string found afterwards was written by the failing call.
  char tiny[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(info.GetDeviceName(0, tiny, sizeof tiny, unique, sizeof unique), -1) << "name does not fit";
  EXPECT_EQ(tiny[0], '\0');

  EXPECT_EQ(info.NumberOfCapabilities("any id"), 3);
  const unsigned int expected[3][3] = {{288, 352, 15}, {240, 320, 15}, {480, 640, 15}};
  for (uint32_t number = 0; number < 3; ++number) {
    CaptureCapability capability;
    EXPECT_EQ(info.GetCapability(kBackCamera, number, capability), 0);
    EXPECT_EQ(capability.width, expected[number][0]);
    EXPECT_EQ(capability.height, expected[number][1]);
    EXPECT_EQ(capability.maxFPS, expected[number][2]);
  }
  // Number 3 is one past the table: the call still returns 0 but writes nothing, so the width of
  // 11 survives.
  CaptureCapability untouched;
  untouched.width = 11;
  EXPECT_EQ(info.GetCapability(kBackCamera, 3, untouched), 0);
  EXPECT_EQ(untouched.width, 11u);
  EXPECT_EQ(info.GetBestMatchedCapability(kBackCamera, untouched, untouched), -1);
  EXPECT_EQ(info.CreateCapabilityMap(kBackCamera), -1);
}

TEST_F(CameraModuleTest, AnEmptyIdOpensNoCameraAndAnUnknownIdIsRefused) {
  module = VideoCaptureiOS::Create(1, "");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->captureDevice()->view()->session().inputs().empty());

  EXPECT_EQ(VideoCaptureiOS::Create(2, "no such camera"), nullptr);
  EXPECT_TRUE(logged("Failed to find capture device unique ID no such camera"));
  EXPECT_EQ(VideoCaptureiOS::Create(3, std::string(1025, 'c').c_str()), nullptr);

  // The fixture's pointer still holds the first module, so this one is released by hand.
  auto* opened = VideoCaptureiOS::Create(4, kBackCamera);
  ASSERT_NE(opened, nullptr);
  const auto inputs = opened->captureDevice()->view()->session().inputs();
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0]->uniqueID, kBackCamera);
  opened->Release();
}

// StopCapture() clears the flag at once, while the session is stopped by work posted to the main
// loop. Hence the flag is checked before the drain and the session after it.
TEST_F(CameraModuleTest, StartAndStopReportTheCapabilityAndTheFlag) {
  startCamera(2);
  EXPECT_TRUE(module->CaptureStarted());
  EXPECT_TRUE(module->captureDevice()->view()->session().isRunning());
  CaptureCapability settings;
  EXPECT_EQ(module->CaptureSettings(settings), 0);
  EXPECT_EQ(settings.width, 480u);
  EXPECT_EQ(settings.height, 640u);
  EXPECT_EQ(module->StopCapture(), 0);
  EXPECT_FALSE(module->CaptureStarted());
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(module->captureDevice()->view()->session().isRunning());
  EXPECT_TRUE(module->captureDevice()->view()->session().inputs().empty());
}

// A row holds the size asked for and the orientation, then what is expected: the preset, the
// camera's own picture size and the size handed out.
struct PresetCase {
  int width, height;
  ui::DeviceOrientation orientation;
  const char* preset;
  int cameraW, cameraH, outW, outH;
  bool downScaling;
};

// The choice goes by area, not shape: 160×480 has 76,800 pixels, as 240×320 has, and gets the same
// preset and the same 240×320 output. 352×288 has 101,376 and gets the medium preset, whose
// 480×360 goes out whole. Portrait swaps the output sides, while the camera size stays landscape.
TEST_F(CameraModuleTest, PresetsFollowThePixelCountAndPortraitExchangesTheSides) {
  const PresetCase cases[] = {
      {240, 320, ui::DeviceOrientation::Portrait, media::kCaptureSessionPreset640x480, 640, 480, 240, 320, true},
      {320, 240, ui::DeviceOrientation::LandscapeRight, media::kCaptureSessionPreset640x480, 640, 480, 320, 240, true},
      {160, 480, ui::DeviceOrientation::Portrait, media::kCaptureSessionPreset640x480, 640, 480, 240, 320, true},
      {480, 640, ui::DeviceOrientation::Portrait, media::kCaptureSessionPreset640x480, 640, 480, 480, 640, false},
      {352, 288, ui::DeviceOrientation::LandscapeLeft, media::kCaptureSessionPresetMedium, 480, 360, 480, 360, false},
      {288, 352, ui::DeviceOrientation::Portrait, media::kCaptureSessionPresetMedium, 480, 360, 360, 480, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    ui::Device::current().setOrientationForTest(row.orientation);
    auto view = foundation::make<QVIOSCaptureKRT>();
    view->openDevice(kBackCamera);
    // Height comes before width in this call.
    EXPECT_EQ(view->setCaptureHeight(row.height, row.width, 15), 0);
    EXPECT_EQ(view->session().sessionPreset(), row.preset);
    EXPECT_EQ(view->cameraVideoSize().width, row.cameraW);
    EXPECT_EQ(view->cameraVideoSize().height, row.cameraH);
    EXPECT_EQ(view->getSize().width, row.outW);
    EXPECT_EQ(view->getSize().height, row.outH);
    EXPECT_EQ(view->downScalingRequired(), row.downScaling);
  }
}

// The cap works where the rate is set on the connection: under 8.0 a request for 15 becomes 12 and
// one for 10 stays. Under 4.3 the connection is left at 0 and the output gets the full 15.
TEST_F(CameraModuleTest, FrameRateIsCappedAtTwelve) {
  struct Case {
    const char* os;
    int fps;
    int64_t connectionScale, outputScale;
  } cases[] = {{"8.0", 15, 12, 0}, {"8.0", 10, 10, 0}, {"4.3", 15, 0, 15}};
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.os) + " " + std::to_string(row.fps));
    ui::Device::current().setSystemVersionForTest(row.os);
    auto view = foundation::make<QVIOSCaptureKRT>();
    view->openDevice(kBackCamera);
    view->setCaptureHeight(320, 240, row.fps);
    const auto connection = view->output()->connection();
    EXPECT_EQ(connection.maxFrameDurationScale, row.connectionScale);
    EXPECT_EQ(connection.minFrameDurationScale, row.connectionScale);
    EXPECT_EQ(view->output()->minFrameDurationScale, row.outputScale);
    // The text keeps the rate asked for, so it says 15.000000 even where 12 is in force.
    EXPECT_STREQ(view->fpsContext(), ("Captured mean fps=%f, expected=" + std::to_string(row.fps) + ".000000").c_str());
  }
}

// The 4×2 block a b c d / e f g h with chroma pairs (1, 2) (3, 4).
struct SmallBlock {
  uint8_t luma[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  uint8_t chroma[4] = {1, 2, 3, 4};
};

// Turning is clockwise. At 90 the left column, read upwards, becomes the top row, so the output
// starts e, a; at 270 the right column, read downwards, does, so it starts d, h. The chroma pairs
// turn likewise and are split into planes: at 270 the right pair comes first, giving U 3, 1 and V
// 4, 2.
TEST(BiplanarToI420, TurnsTheFourByTwoBlock) {
  struct Case {
    int rotation, w, h;
    std::string y;
    std::vector<uint8_t> u, v;
  } cases[] = {
      {0, 4, 2, "abcdefgh", {1, 3}, {2, 4}},
      {180, 4, 2, "hgfedcba", {3, 1}, {4, 2}},
      // A quarter turn reads the block as 4 wide, 2 tall and writes it 2 wide, 4 tall.
      {90, 2, 4, "eafbgchd", {1, 3}, {2, 4}},
      {270, 2, 4, "dhcgbfae", {3, 1}, {4, 2}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.rotation);
    SmallBlock block;
    mediaengine::MSPicture picture;
    // Sized for the turned output, whereas the source rows stay 4 bytes long: four luma samples,
    // or two chroma pairs.
    mediaengine::resizePicture(picture, row.w, row.h);
    mediaengine::copy_biplanar_to_i420_with_rotation(picture, block.luma, block.chroma, row.rotation,
                                                     row.w, row.h, 4, 4, true);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(picture.planes[0]), 8), row.y);
    EXPECT_EQ(std::vector<uint8_t>(picture.planes[1], picture.planes[1] + 2), row.u);
    EXPECT_EQ(std::vector<uint8_t>(picture.planes[2], picture.planes[2] + 2), row.v);
    EXPECT_EQ(picture.strides[0], row.w);
    EXPECT_EQ(picture.strides[1], row.w / 2);
  }
}

// The (Y, U, V) of the output picture at (x, y).
std::vector<int> yuvAt(const I420Frame& frame, int x, int y) {
  // I420 keeps the luma plane first, then U, then V, both a quarter of its size. In a 480×640
  // picture U starts at 307,200 and V at 384,000, and the point (470, 630) reads chroma sample 315
  // × 240 + 235 = 75,835.
  const size_t luma = static_cast<size_t>(frame.width) * frame.height;
  const size_t chroma = static_cast<size_t>(y / 2) * (frame.width / 2) + x / 2;
  return {frame.buffer[static_cast<size_t>(y) * frame.width + x], frame.buffer[luma + chroma],
          frame.buffer[luma + luma / 4 + chroma]};
}
std::vector<int> quadrant(int index) {
  const auto& colour = media::kPatternQuadrants[index];
  return {colour.y, colour.cb, colour.cr};
}

// Upright, quadrants 0, 1 and 3 sit top left, top right and bottom right; a half turn brings 3 to
// the top left. The points lie about 10 pixels inside the corners, clear of the quadrant borders.
TEST_F(CameraModuleTest, PicturesReachTheEngineUprightInPortraitAndTurnedInLandscape) {
  auto& view = startCamera(2);  // portrait 480×640 from the whole camera picture
  ASSERT_TRUE(view.session().deliverFrameForTest());
  ASSERT_EQ(sink.count(), 1u);
  const I420Frame portrait = sink.frames[0];
  EXPECT_EQ(portrait.width, 480);
  EXPECT_EQ(portrait.height, 640);
  EXPECT_EQ(yuvAt(portrait, 10, 10), quadrant(0));
  EXPECT_EQ(yuvAt(portrait, 470, 10), quadrant(1));
  EXPECT_EQ(yuvAt(portrait, 470, 630), quadrant(3));

  // The device turns while the camera runs, and the next picture has the new size without a
  // restart.
  ui::Device::current().setOrientationForTest(ui::DeviceOrientation::LandscapeRight);
  EXPECT_EQ(view.deviceOrientation(), 90);
  ASSERT_TRUE(view.session().deliverFrameForTest());
  ASSERT_EQ(sink.count(), 2u);
  const I420Frame landscape = sink.frames[1];
  EXPECT_EQ(landscape.width, 640);
  EXPECT_EQ(landscape.height, 480);
  EXPECT_EQ(yuvAt(landscape, 10, 10), quadrant(3)) << "turned by 180 degrees";
  EXPECT_EQ(yuvAt(landscape, 630, 470), quadrant(0));
}

// Tells a crop from a scaling. The upright camera picture is 480×640, so its first 240×320 is just
// quadrant 0, and the far corner (239, 319) still shows it; a scaled picture would show quadrant 3
// there.
TEST_F(CameraModuleTest, TheSmallCapabilityTakesTheTopLeftOfTheCameraPicture) {
  auto& view = startCamera(1);
  ASSERT_TRUE(view.session().deliverFrameForTest());
  ASSERT_EQ(sink.count(), 1u);
  EXPECT_EQ(sink.frames[0].width, 240);
  EXPECT_EQ(sink.frames[0].height, 320);
  EXPECT_EQ(yuvAt(sink.frames[0], 239, 319), quadrant(0));
}

class SmallPictures : public media::FrameSource {
 public:
  void fill(uint32_t number, int, int, media::PixelBuffer& picture) override {
    FrameSource::fill(number, 400, 300, picture);
  }
};

TEST_F(CameraModuleTest, PicturesSmallerThanTheSizeCheckOrUnlockableAreDropped) {
  auto& view = startCamera(1);  // 240×320 demands twice that
  view.session().setFrameSource(std::make_shared<SmallPictures>());
  // 400×300 could hold the 320×240 that the output needs before turning, but it fails the doubled
  // demand. The call still returns true, as it doesn't tell whether the picture got through.
  ASSERT_TRUE(view.session().deliverFrameForTest());
  EXPECT_EQ(sink.count(), 0u);

  // Drawn at the full size, so the failed lock is the one reason left for the drop.
  class Unlockable : public media::FrameSource {
   public:
    void fill(uint32_t number, int w, int h, media::PixelBuffer& picture) override {
      FrameSource::fill(number, w, h, picture);
      picture.lockable = false;
    }
  };
  view.session().setFrameSource(std::make_shared<Unlockable>());
  ASSERT_TRUE(view.session().deliverFrameForTest());
  EXPECT_EQ(sink.count(), 0u);
}

TEST_F(CameraModuleTest, NoPictureArrivesAfterTheOwnerIsCleared) {
  auto& view = startCamera(1);
  // A share of the view that outlasts the module, so a picture can be delivered after the release.
  auto keep = view.self<QVIOSCaptureKRT>();
  ASSERT_TRUE(view.session().deliverFrameForTest());
  EXPECT_EQ(sink.count(), 1u);
  module->Release();  // the destructor registers no owner
  module = nullptr;
  keep->session().deliverFrameForTest();
  EXPECT_EQ(sink.count(), 1u);
}

TEST_F(CameraModuleTest, PacedCameraDeliversOnTheCaptureQueue) {
  media::CaptureSession::setPacedForTest(true);
  startCamera(1);
  // Waits at most 200 × 10 ms = 2 s, and ends as soon as three pictures are in.
  for (int waited = 0; waited < 200 && sink.count() < 3; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(sink.count(), 3u);
  module->StopCapture();
  foundation::RunLoop::main().runUntilIdle();
}

// The preview goes to the front of the parent's list, which is the back of the drawing order, so
// views already there stay on top. It takes the parent's width, and the parent's content mode
// becomes the video gravity.
TEST_F(CameraModuleTest, ThePreviewSitsBehindTheParentsOtherViews) {
  startCamera(1);
  auto parent = foundation::make<ui::View>(ui::Rect(0, 0, 120, 160));
  parent->addSubview(foundation::make<ui::View>());
  parent->setContentMode(ui::ContentMode::ScaleAspectFill);
  module->SetLocalVideoWindow(parent.get());
  foundation::RunLoop::main().runUntilIdle();
  const auto& view = module->captureDevice()->view();
  EXPECT_EQ(view->superview(), parent.get());
  EXPECT_EQ(parent->subviews().front().get(), view.get());
  EXPECT_EQ(view->frame().size.width, 120);
  EXPECT_EQ(view->videoGravity(), "AVLayerVideoGravityResizeAspectFill");
  module->SetLocalVideoWindow(nullptr);
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_EQ(view->superview(), nullptr);
}

}  // namespace

namespace {

// A call stops its camera and starts it again when the answer arrives: it films again, and its
// preview goes back into the same view.
TEST_F(CameraModuleTest, AStoppedCameraStartedAgainFilmsAndPreviewsAgain) {
  auto& view = startCamera(1);
  auto parent = foundation::make<ui::View>(ui::Rect(0, 0, 120, 160));
  module->SetLocalVideoWindow(parent.get());
  foundation::RunLoop::main().runUntilIdle();
  // The stop also takes the preview out of its parent, so the window has to be given again after
  // the restart.
  module->StopCapture();
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_EQ(view.superview(), nullptr);
  CaptureCapability capability;
  VideoCaptureiOSDeviceInfo(0).GetCapability(kBackCamera, 1, capability);
  ASSERT_EQ(module->StartCapture(capability), 0);
  module->SetLocalVideoWindow(parent.get());
  foundation::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(view.session().deliverFrameForTest());
  EXPECT_EQ(sink.count(), 1u);
  EXPECT_EQ(view.superview(), parent.get());
}

}  // namespace

// A video call between two app instances through the loopback communication service, over the
// real facade, core, call control, voice and video engines, the platform's stand-in cameras and
// off-screen OpenGL ES displays. The called app (alice, this process) gets the call through its
// delegate's routing, which presents the video call screen; the user answers there and the
// caller's camera shows in the remote view. The caller (bob) is this binary again in a child
// process, dialling from its own video call screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "app/calls/CallsClasses.h"
#include "app/calls/VideoViewController.h"
#include "app/chat/ChatClasses.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/ShellClasses.h"
#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/interface/engine_factory.h"
#include "media/engine/platform_modules/QVIOSDisplay.h"
#include "media/engine/platform_modules/platform_modules.h"
#include "media/engine/video/video_engine_impl.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/voice_engine_impl.h"
#include "platform/media/gl_context.h"
#include "platform/ui/navigation_controller.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore.h"
#include "tests/app/calls/comm/call_app_fixture.h"
#include "tests/app/two_apps_fixture.h"
#include "tests/servicecore/fakes/fake_services.h"
#include "tests/servicecore/loopback/LoopbackCalls.h"

namespace {

constexpr const char* kVideoCallerFilter = "--gtest_filter=VideoCallerApp.DialsFromItsVideoScreen";

// One app instance over the real call control, both engines and the platform's camera and display.
class VideoAppTest : public TwoAppsTest {
 protected:
  void SetUp() override {
    if (!media::GLContext::available())
      GTEST_SKIP() << "no EGL device: " << media::GLContext::unavailableReason()
                   << " (install libegl-mesa0 and libgl1-mesa-dri)";
    TwoAppsTest::SetUp();
    mediaengine::Environment environment;
    mediaengine::usePlatformModules(environment);
    setUpCallApp(environment, {mediaengine::createVoiceEngine, mediaengine::createVideoEngine});
  }

  void TearDown() override {
    if (!harness_) return;
    TwoAppsTest::TearDown();
    tearDownCallApp();
  }
};

// The calling app, bob, in the child process. Skipped when run on its own.
class VideoCallerApp : public VideoAppTest {};

TEST_F(VideoCallerApp, DialsFromItsVideoScreen) {
  if (!joinParentService()) GTEST_SKIP() << "the calling side of VideoCallTwoApps, started by it";
  h().becomeActive();  // the camera films only in an active app
  setUpApp(kPeer, "bob-token");
  ASSERT_EQ(logInApp(), 200);
  ASSERT_TRUE(tellParentReady());

  auto stack = h().showInNavigation(foundation::make<CallTabScreen>());
  auto video = foundation::make<VideoViewController>();
  video->initWithCallerName(kAccount, kAccount, VideoViewController::kOutgoingCall);
  EXPECT_EQ(video->cameraInfoArr().size(), 2u) << "the platform's two cameras";
  stack->presentViewController(video, true);
  ASSERT_TRUE(driveUntil(h(), [&] { return video->isTicking(); }, 30))
      << "not answered; the status line says " << video->statusLabel()->text();
  ASSERT_TRUE(driveUntil(h(), [&] { return !stack->presentedViewController(); }, 60)) << "alice hangs up";
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
}

// The called app, alice, in this process.
class VideoCallTwoApps : public VideoAppTest {
 protected:
  void SetUp() override {
    VideoAppTest::SetUp();
    if (IsSkipped()) return;
    relay_ = std::make_unique<loopback::LoopbackCalls>(*service_, *comm_);
    launchWithCallTabs(h());
    h().becomeActive();  // displays draw only in an active app
  }

  // The video call screen the routing presented, once it is there.
  std::shared_ptr<VideoViewController> presentedVideo() {
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(h().presented());
    return stack ? std::dynamic_pointer_cast<VideoViewController>(stack->topViewController()) : nullptr;
  }

  // Whether the remote view's display, drawn now, shows the four differently coloured quarters
  // of the caller's stand-in camera.
  static bool showsThePeersPicture(const ui::View& remote) {
    for (const auto& view : remote.subviews()) {
      auto display = std::dynamic_pointer_cast<mediaengine::QVIOSDisplay>(view);
      if (!display || !display->context()) continue;
      display->drawView();
      int w = 0, h = 0;
      const auto pixels = display->context()->presentedPixels(w, h);
      if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * h * 4) return false;
      std::set<std::tuple<int, int, int>> colours;
      const int centres[4][2] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
      for (const auto& centre : centres) {
        const size_t at = (static_cast<size_t>(centre[1]) * w + centre[0]) * 4;
        colours.emplace(pixels[at] / 32, pixels[at + 1] / 32, pixels[at + 2] / 32);
      }
      return colours.size() == 4;
    }
    return false;
  }

  std::unique_ptr<loopback::LoopbackCalls> relay_;
};

TEST_F(VideoCallTwoApps, TheRoutedVideoScreenShowsTheCallersCamera) {
  setUpApp(kAccount, kToken);
  ASSERT_EQ(logInApp(), 200);
  ASSERT_TRUE(AppGeneral::rootTabBar());
  ASSERT_TRUE(startPeer(kVideoCallerFilter));

  std::shared_ptr<VideoViewController> video;
  ASSERT_TRUE(driveUntil(h(), [&] { return (video = presentedVideo()) != nullptr; }, 30)) << "no video screen";
  EXPECT_EQ(video->voipNo(), kPeer);
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());
  ASSERT_TRUE(h().tap(video->answerButton()));
  ASSERT_TRUE(driveUntil(h(), [&] { return video->isTicking(); }, 30)) << "the answered event did not come";
  EXPECT_TRUE(driveUntil(h(), [&] { return showsThePeersPicture(*video->remoteVideoView()); }, 30))
      << "the caller's camera never showed in the remote view";

  ASSERT_TRUE(h().tap(video->hangupButton()));
  EXPECT_EQ(waitForPeer(60), 0) << "the calling app's checks failed (-1: it did not finish)";
  EXPECT_TRUE(driveUntil(h(), [&] { return !h().presented(); }, 10)) << "the video screen stays";
}

}  // namespace

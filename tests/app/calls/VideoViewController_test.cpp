/*
 * Checks the video call screen from dialling or answering to its closing, along with the camera
 * switch and the small local picture that a finger can move. The fixture puts a VoIP manager with
 * cameras in place of the plain fake one; the screen's commands end up in its log, and the tests
 * feed call events back to the screen. open() presents the screen over a plain stack, so
 * presented() tells whether it has closed. Delays are tested by stopping shortly before the moment
 * and then stepping past it.
 */
#include "app/calls/VideoViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "tests/app/calls/calls_fixture.h"

namespace {

// The fake VoIP manager with cameras.
class CameraVoIPManager : public FakeVoIPManager {
 public:
  // Tests change this list before they open a screen; it is handed out anew at every query.
  std::vector<CameraDeviceInfo> cameras;
  void* remote = nullptr;
  void* local = nullptr;

  std::optional<std::vector<CameraDeviceInfo>> getCameraInfo() override { return cameras; }
  // The log line holds device index, capability, frame rate and rotation in this order, as in
  // "camera 4 0 30 1".
  int64_t selectCamera(int64_t index, int64_t capability, int64_t fps, uint64_t rotate) override {
    log.push_back("camera " + std::to_string(index) + " " + std::to_string(capability) + " " + std::to_string(fps) +
                  " " + std::to_string(rotate));
    return 0;
  }
  // The pointers are kept for comparison with the screen's own views and are never followed.
  int64_t setVideoView(void* remoteView, void* localView) override {
    remote = remoteView;
    local = localView;
    return 0;
  }
};

// Each camera has a single capability, so the capability index in the log is 0.
CameraDeviceInfo camera(int64_t index, int64_t fps) {
  return {index, "cam" + std::to_string(index), std::vector<CameraCapabilityInfo>{{640, 480, fps}}};
}

class VideoScreen : public CallScreens {
 protected:
  // The base set-up runs first and the camera manager is installed after it, so that this one
  // stays in place. The device numbers 4 and 7 differ from the list positions 0 and 1, which shows
  // that the device's own number is passed on.
  void SetUp() override {
    CallScreens::SetUp();
    CallsVoIP::install(cams);
    cams->cameras = {camera(4, 30), camera(7, 15)};
  }
  void TearDown() override { CallsVoIP::install(nullptr); }

  // The screen presented in a navigation controller of its own over a plain stack.
  std::shared_ptr<VideoViewController> open(int64_t status, const std::string& callId = "c1") {
    // An incoming call gets its id from here, before the view is shown; an outgoing one gets it
    // from the manager when it dials. The presentation is not animated, so no transition has to be
    // waited for.
    auto video = foundation::make<VideoViewController>();
    video->initWithCallerName("Bob", kPartner, status);
    if (status == VideoViewController::kIncomingCall) video->setCallID(callId);
    stack = h.showInNavigation(foundation::make<calls_test::ChatViewController>());
    stack->presentViewController(foundation::make<ui::NavigationController>(video), false);
    h.runUntilIdle();
    return video;
  }
  // The tap accepts the call, and the event then reports it as connected, which starts the clock.
  void answered(VideoViewController& video) {
    h.tap(video.answerButton());
    event(kVoIPCallAnswered);
  }
  bool presented() { return stack->presentedViewController() != nullptr; }
  // One finger from `from` by `by` (window points), let go there.
  void drag(VideoViewController& video, ui::Point from, ui::Point by) {
    // The touch carries its new and its former position, and the picture moves by the difference.
    ui::Touch touch{{from.x + by.x, from.y + by.y}, 1, video.view(), {}, from};
    video.touchesMoved(touch);
  }
  // The touch is empty: where the picture snaps to follows from its own frame, not from the
  // finger.
  void letGo(VideoViewController& video) { video.touchesEnded(ui::Touch{}); }

  std::shared_ptr<CameraVoIPManager> cams = std::make_shared<CameraVoIPManager>();
};

// The 1 in "make 1 700" marks a video call. The event for the id "other" must leave the text
// alone, because the screen listens to its own call only.
TEST_F(VideoScreen, AnOutgoingCallDialsVideoAndHandsItsViewsOver) {
  auto video = open(VideoViewController::kOutgoingCall);
  EXPECT_EQ(cams->entries("make"), std::vector<std::string>{"make 1 700"});
  EXPECT_EQ(cams->entries("camera"), std::vector<std::string>{"camera 4 0 30 1"}) << "the first camera";
  EXPECT_EQ(cams->entries("speaker").front(), "speaker 1");
  EXPECT_EQ(video->callID(), "c1");
  EXPECT_EQ(video->statusLabel()->text(), "正在等待对方接受邀请......");
  EXPECT_TRUE(video->outgoingBar());
  EXPECT_EQ(cams->remote, video->remoteVideoView().get());
  EXPECT_EQ(cams->local, video->localVideoView().get());
  event(kVoIPCallProceeding);
  EXPECT_EQ(video->statusLabel()->text(), "呼叫中...");
  event(kVoIPCallAlerting, "other");
  EXPECT_EQ(video->statusLabel()->text(), "呼叫中...") << "another call's event";
  event(kVoIPCallAlerting);
  EXPECT_EQ(video->statusLabel()->text(), "等待对方接听");
}

// An empty id means that the dialling failed. The screen then waits for the user, still there
// after 30 seconds, and closes on hanging up without a release, as there is no call to name.
TEST_F(VideoScreen, WithoutACallIdTheUnreachableTextStaysAndHangingUpReleasesNothing) {
  cams->nextCallId = "";
  auto video = open(VideoViewController::kOutgoingCall);
  EXPECT_EQ(video->statusLabel()->text(), "对方不在线或网络不给力");
  h.advance(30);
  EXPECT_TRUE(presented());
  h.tap(video->hangupButton());
  h.advance(VideoViewController::kHangupLeaveDelay + 1);
  EXPECT_FALSE(presented());
  EXPECT_TRUE(cams->entries("release").empty());
}

// The clock counts the second it starts in: 00:01 at once, 01:01 after 60 seconds, and 3661
// seconds, or 01:01:01, after another 3600.
TEST_F(VideoScreen, AnsweringBuildsTheCallBarAndTheClockShowsOneSecondAtOnce) {
  auto video = open(VideoViewController::kIncomingCall);
  EXPECT_EQ(video->statusLabel()->text(), "700邀请您进行视频通话");
  EXPECT_TRUE(cams->entries("make").empty());
  h.tap(video->answerButton());
  EXPECT_EQ(cams->entries("accept"), std::vector<std::string>{"accept c1 1"});
  EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
  // Accepting has already replaced the incoming bar and hidden the status text, before the
  // answered event arrives.
  ASSERT_TRUE(video->callBar());
  EXPECT_FALSE(video->incomingBar());
  EXPECT_TRUE(video->statusLabel()->isHidden());
  event(kVoIPCallAnswered);
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());
  EXPECT_EQ(video->timeLabel()->text(), "00:01");
  h.advance(60);
  EXPECT_EQ(video->timeLabel()->text(), "01:01");
  h.advance(3600);
  EXPECT_EQ(video->timeLabel()->text(), "01:01:01");
}

TEST_F(VideoScreen, ItsButtonsShowTheBundlesPictures) {
  auto video = open(VideoViewController::kIncomingCall);
  // A missing picture counts as 0 by 0, so it fails the comparison instead of crashing.
  const auto sizeOf = [](const std::shared_ptr<ui::Image>& image) { return image ? image->size() : ui::Size{}; };
  EXPECT_EQ(sizeOf(video->answerButton()->backgroundImage()), (ui::Size{201, 42}));
  EXPECT_EQ(sizeOf(video->hangupButton()->backgroundImage(ui::ControlState::Highlighted)), (ui::Size{76, 42}));
  h.tap(video->answerButton());
  // After answering, the hang-up button belongs to the call bar and has a wider picture, 291
  // points instead of 76.
  EXPECT_EQ(sizeOf(video->hangupButton()->image()), (ui::Size{291, 42}));
  EXPECT_EQ(sizeOf(video->hangupButton()->image(ui::ControlState::Highlighted)), (ui::Size{291, 42}));
}

// A result other than 0 from accepting closes the screen within the second and never builds the
// call bar.
TEST_F(VideoScreen, AFailedAcceptLeavesAtOnce) {
  cams->acceptResult = 171500;
  auto video = open(VideoViewController::kIncomingCall);
  h.tap(video->answerButton());
  h.advance(1);
  EXPECT_FALSE(presented());
  EXPECT_FALSE(video->callBar());
}

// First the texts by reason, where 175486 and 175603 share one, then a whole failure: the text
// appears at once, the release follows after the delay, and the screen closes after the hang-up's
// own delay.
TEST_F(VideoScreen, FailuresShowTheirTextAndHangUpThreeSecondsLater) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {175001, "网络不给力"},         {175486, "您拨叫的用户正忙，请稍后再拨"}, {175603, "您拨叫的用户正忙，请稍后再拨"},
      {175404, "对方不在线"},         {175409, "呼叫超时"},                     {170013, "该版本不支持此功能"},
      {170014, "对方版本不支持音频"}, {175500, "呼叫失败"}};
  for (const auto& [reason, text] : cases) EXPECT_EQ(videoCallFailureText(reason), text) << reason;

  auto video = open(VideoViewController::kOutgoingCall);
  // Set by hand, since this call was never answered; otherwise the check that a failure clears it
  // would prove nothing.
  DemoGlobalClass::sharedInstance()->setIsCallBusy(true);
  event(kVoIPCallFailed, "c1", 175603);
  EXPECT_EQ(video->statusLabel()->text(), "您拨叫的用户正忙，请稍后再拨");
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
  h.advance(VideoViewController::kFailedHangupDelay - 0.1);
  EXPECT_TRUE(cams->entries("release").empty());
  h.advance(0.2);
  EXPECT_EQ(cams->entries("release"), std::vector<std::string>{"release c1"});
  EXPECT_EQ(video->statusLabel()->text(), "正在挂机...");
  h.advance(VideoViewController::kHangupLeaveDelay + 0.4);
  EXPECT_FALSE(presented());
}

// The busy mark is cleared with the event itself, while the screen stays for the delay so that the
// user sees the end of the call.
TEST_F(VideoScreen, TheReleasedEventLeavesOneSecondLater) {
  auto video = open(VideoViewController::kIncomingCall);
  answered(*video);
  event(kVoIPCallReleased);
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
  h.advance(VideoViewController::kReleasedLeaveDelay - 0.1);
  EXPECT_TRUE(presented());
  h.advance(0.5);
  EXPECT_FALSE(presented());
}

TEST_F(VideoScreen, TheCameraSwitchWrapsAndOneCameraHasNone) {
  auto video = open(VideoViewController::kIncomingCall);
  answered(*video);
  ASSERT_TRUE(video->cameraSwitchButton());
  // Opening the screen has already selected a camera, and that entry would spoil the comparison
  // below.
  cams->log.clear();
  h.tap(video->cameraSwitchButton());
  h.tap(video->cameraSwitchButton());
  EXPECT_EQ(cams->entries("camera"), (std::vector<std::string>{"camera 7 0 15 1", "camera 4 0 30 1"}));
  EXPECT_EQ(video->curCameraIndex(), 0u);

  // The second screen finds one camera, so the call bar is built without a switch.
  cams->cameras.resize(1);
  auto single = open(VideoViewController::kIncomingCall, "c2");
  h.tap(single->answerButton());
  EXPECT_TRUE(single->callBar());
  EXPECT_FALSE(single->cameraSwitchButton());
}

TEST_F(VideoScreen, TheLocalPictureIsClampedWhileDraggedAndSnapsWhenLetGo) {
  auto video = open(VideoViewController::kIncomingCall);
  answered(*video);
  const auto local = video->localVideoView();
  const ui::Rect screen = ui::Screen::main().bounds();
  const double w = screen.width() - 80;
  // The picture is 80 by 107 points, so w and h are the largest origin it may have above the bar.
  // This h hides the fixture's harness of the same name for the rest of the test.
  const double h = screen.height() - 107 - VideoViewController::kBarHeight - 20;
  const double startY = local->frame().origin.y;

  // Past the left and the bottom edge at once: only the left edge is applied.
  drag(*video, {50, 300}, {-100, 1000});
  EXPECT_EQ(local->frame().origin.x, 0);
  EXPECT_EQ(local->frame().origin.y, startY + 1000);
  letGo(*video);
  // The snap also repairs the y that was left past the bottom edge.
  EXPECT_EQ(local->frame().origin, (ui::Point{0, h}));

  // Right: clamped to W, snapped to the top right corner.
  drag(*video, {50, 300}, {1000, -h + 10});
  EXPECT_EQ(local->frame().origin, (ui::Point{w, 10}));
  letGo(*video);
  // Starting from the bottom left, the move by -h + 10 ends at y 10, in the upper half, so the
  // snap goes to 0.
  EXPECT_EQ(local->frame().origin, (ui::Point{w, 0}));

  // A tap without movement snaps into the corner of its quarter.
  local->setFrame({w / 2 - 1, h / 2 + 1, 80, 107});
  // The frame just set lies one point left of the middle and one below it, so the bottom left
  // corner is the nearest.
  drag(*video, {50, 300}, {0, 0});
  letGo(*video);
  EXPECT_EQ(local->frame().origin, (ui::Point{0, h}));
}

TEST_F(VideoScreen, AFingerOnTheLocalPictureDragsItToTheOtherSide) {
  auto video = open(VideoViewController::kIncomingCall);
  answered(*video);
  const auto local = video->localVideoView();
  const double w = ui::Screen::main().bounds().width() - 80;
  // Below the camera switch, which would take the finger.
  local->setFrame({w, 150, 80, 107});
  // The picture travels from x = w to x = 10, and its y of 150 lies in the upper half.
  ASSERT_TRUE(h.drag(local, {-(w - 10), 0}));
  EXPECT_EQ(local->frame().origin, (ui::Point{0, 0})) << "let go left of the middle: the top left corner";
}

// Three steps: the clock and the text change with the tap, the release goes out at the next turn
// of the run loop, and the screen closes after the delay.
TEST_F(VideoScreen, AHangUpReleasesAtTheNextTurnAndLeavesHalfASecondLater) {
  auto video = open(VideoViewController::kIncomingCall);
  answered(*video);
  EXPECT_TRUE(video->isTicking());
  h.tap(video->hangupButton());
  EXPECT_FALSE(video->isTicking());
  EXPECT_EQ(video->statusLabel()->text(), "正在挂机...");
  h.runUntilIdle();
  EXPECT_EQ(cams->entries("release"), std::vector<std::string>{"release c1"});
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
  h.advance(VideoViewController::kHangupLeaveDelay - 0.1);
  EXPECT_TRUE(presented());
  h.advance(0.2);
  EXPECT_FALSE(presented());
}

}  // namespace

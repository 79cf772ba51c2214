#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/VoIPCall.h"
#include "app/shell/links/VideoCallScreen.h"
#include "platform/base/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

// The screen of a video call, outgoing (status 0: it dials when its view is built) or incoming
// (status 1: it answers on "开始视频通话"). It shows the peer's picture full size and the own
// camera in a small view the user drags (it snaps to a corner when let go), switches cameras,
// shows the call's state and talk time, and leaves by dismissing itself. Video calls are
// neither reported nor billed. Main thread only.
class VideoViewController : public ui::ViewController, public VideoCallScreen {
  FOUNDATION_CLASS(VideoViewController)

 public:
  static constexpr int64_t kOutgoingCall = 0;
  static constexpr int64_t kIncomingCall = 1;
  // Height of every bottom bar.
  static constexpr double kBarHeight = 54;
  // Delays of leaving: after a user hang-up, after the released event, and of the hang-up
  // after a failure.
  static constexpr double kHangupLeaveDelay = 0.5;
  static constexpr double kReleasedLeaveDelay = 1.0;
  static constexpr double kFailedHangupDelay = 3.0;

  ~VideoViewController() override;

  // Loudspeaker on and the first camera selected.
  void initWithCallerName(const std::string& callerName, const std::string& voipNo, int64_t callStatus) override;
  void setCallID(std::string callId) { callID_ = std::move(callId); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // Dragging the local picture: anywhere on the screen moves it, letting go snaps it.
  void touchesMoved(const ui::Touch& touch) override;
  void touchesEnded(const ui::Touch& touch) override;

  // The buttons.
  void answer();
  void hangup();
  void switchCamera();

  void onCallEvents(const VoIPCall& call);
  void updateRealtimeLabel();

  const std::string& callerName() const { return callerName_; }
  const std::string& voipNo() const { return voipNo_; }
  const std::string& callID() const { return callID_; }
  int64_t callStatus() const { return callStatus_; }
  int32_t hhInt() const { return hhInt_; }
  int32_t mmInt() const { return mmInt_; }
  int32_t ssInt() const { return ssInt_; }
  bool isTicking() const { return timer_ != nullptr; }
  size_t curCameraIndex() const { return curCameraIndex_; }
  const std::vector<CameraDeviceInfo>& cameraInfoArr() const { return cameraInfoArr_; }

  const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<ui::View>& remoteVideoView() const { return remoteVideoView_; }
  const std::shared_ptr<ui::View>& localVideoView() const { return localVideoView_; }
  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::View>& outgoingBar() const { return outgoingBar_; }
  const std::shared_ptr<ui::View>& incomingBar() const { return incomingBar_; }
  const std::shared_ptr<ui::View>& callBar() const { return callBar_; }
  const std::shared_ptr<ui::Button>& answerButton() const { return answerButton_; }
  const std::shared_ptr<ui::Button>& hangupButton() const { return hangupButton_; }
  const std::shared_ptr<ui::Button>& cameraSwitchButton() const { return cameraSwitchButton_; }

 private:
  void selectCamera(size_t position);
  void observeNotifications();
  std::shared_ptr<ui::View> makeBar(bool incoming);
  std::shared_ptr<ui::Button> addBarButton(ui::View& bar, ui::Rect frame, const std::string& image,
                                           const std::string& pressedImage, const std::string& title,
                                           void (VideoViewController::*action)());
  void buildCallBar();
  void startClock();
  void stopClock();
  void releaseCall();
  void leave();
  // Runs the member `seconds` from now on the main run loop, while the screen exists.
  void later(double seconds, void (VideoViewController::*step)());
  // The bounds the local picture's origin stays inside: (W, H).
  ui::Point dragLimits() const;

  std::string callerName_;
  std::string voipNo_;
  std::string callID_;
  int64_t callStatus_ = kOutgoingCall;
  int32_t hhInt_ = 0;
  int32_t mmInt_ = 0;
  int32_t ssInt_ = 0;
  std::vector<CameraDeviceInfo> cameraInfoArr_;
  size_t curCameraIndex_ = 0;
  bool left_ = false;

  std::shared_ptr<foundation::Timer> timer_;
  std::shared_ptr<ui::View> backgroundView_;
  std::shared_ptr<ui::ImageView> statusStrip_;
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::View> remoteVideoView_;
  std::shared_ptr<ui::View> localVideoView_;
  std::shared_ptr<ui::View> outgoingBar_;
  std::shared_ptr<ui::View> incomingBar_;
  std::shared_ptr<ui::View> callBar_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Button> answerButton_;
  std::shared_ptr<ui::Button> hangupButton_;
  std::shared_ptr<ui::Button> cameraSwitchButton_;
};

// What the status line says for a failed video call's reason.
std::string videoCallFailureText(int64_t reason);

/*
 * Takes one video call from its set-up to the dismissal of its screen. Caller, number and status
 * must be stored before the view loads, because viewDidLoad picks the bottom bar from them and
 * dials at once for an outgoing call. Call events then come through the notification center and
 * are matched by callID_; an answered call gets the in-call bar and a running clock. Hang-up,
 * failure and release all end in leave() by way of one-shot timers that hold only weak references,
 * and left_ limits the dismissal to one.
 */
#include "app/calls/VideoViewController.h"

#include "KRTiPhoneSDK/QVManagers.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/calls/VoipCallController.h"
#include "app/shell/links/ChatNotifications.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/device.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr const char* kVideoHangingUpText = "正在挂机...";
// Layout width of the strip, the remote picture and the bottom bars. The button frames are
// absolute numbers chosen to fit it: the incoming bar's right button ends at 238 + 76 = 314.
constexpr double kVideoScreenWidth = 320;
constexpr double kVideoStripHeight = 29;
constexpr double kLocalVideoWidth = 80;
constexpr double kLocalVideoHeight = 107;
// Rotation handed with every camera choice.
constexpr uint64_t kVideoCameraRotation = 1;
// Used for dialling and accepting alike, so both ends of the call ask for the same media; the
// voice screen dials with 0.
constexpr int64_t kVideoMediaType = 1;

// Can be null, so callers test it. Without a manager dialling leaves an empty id and answering
// counts as failed.
std::shared_ptr<QVVoIPManager> videoVoIP() { return CallsVoIP::manager(); }

// The origin starts below the status bar and the height is shortened by the same amount, so the
// bottom edge still meets the screen's.
ui::Rect applicationFrame() {
  const ui::Rect screen = ui::Screen::main().bounds();
  return {0, ui::Screen::kStatusBarHeight, screen.width(), screen.height() - ui::Screen::kStatusBarHeight};
}

}  // namespace

// A reason that is not listed, zero included, gets the general failure text, so the status line
// always has something to show.
std::string videoCallFailureText(int64_t reason) {
  switch (reason) {
    case 175001:
      return "网络不给力";
    case 175486:
    case 175603:
      return "您拨叫的用户正忙，请稍后再拨";
    case 175404:
      return "对方不在线";
    case 175409:
      return "呼叫超时";
    case 170013:
      return "该版本不支持此功能";
    case 170014:
      return "对方版本不支持音频";
    default:
      return "呼叫失败";
  }
}

// The busy flag is shared with the voice screen, whose random search stops while it is set.
// Clearing it here covers a screen that goes away without a failed or released event.
VideoViewController::~VideoViewController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  foundation::stopTimer(timer_);
  CallsVoIP::setCallBusy(false);
}

// The fields are stored before the manager is tested, so viewDidLoad finds them even when there is
// none. In that case the camera list stays as it was and no camera is chosen.
void VideoViewController::initWithCallerName(const std::string& callerName, const std::string& voipNo,
                                             int64_t callStatus) {
  callerName_ = callerName;
  voipNo_ = voipNo;
  callStatus_ = callStatus;
  hhInt_ = mmInt_ = ssInt_ = 0;
  auto voip = videoVoIP();
  if (!voip) return;
  voip->enableLoudsSpeaker(true);
  // No answer from the SDK becomes an empty list; selectCamera(0) then returns at its range check.
  cameraInfoArr_ = voip->getCameraInfo().value_or(std::vector<CameraDeviceInfo>{});
  selectCamera(0);
}

// The position counts within cameraInfoArr_, while the SDK is given the camera's own index, and
// the two may differ. A position out of range or a missing manager leaves the current choice
// unchanged.
void VideoViewController::selectCamera(size_t position) {
  auto voip = videoVoIP();
  if (!voip || position >= cameraInfoArr_.size()) return;
  curCameraIndex_ = position;
  const auto& camera = cameraInfoArr_[position];
  const bool hasCapability = camera.capabilityArray && !camera.capabilityArray->empty();
  // The frame rate is taken from the first capability entry; a camera that lists none is selected
  // with 0.
  const int64_t fps = hasCapability ? camera.capabilityArray->front().maxfps : 0;
  voip->selectCamera(camera.index, 0, fps, kVideoCameraRotation);
}

void VideoViewController::switchCamera() {
  if (cameraInfoArr_.empty()) return;
  // Wraps around at the end of the list: with two cameras the position goes 0, 1, 0. The test for
  // an empty list above also prevents a division by zero here.
  selectCamera((curCameraIndex_ + 1) % cameraInfoArr_.size());
}

void VideoViewController::loadView() {
  const ui::Rect frame = applicationFrame();
  backgroundView_ = foundation::make<ui::View>(ui::Rect{0, 0, frame.width(), frame.height()});
  backgroundView_->setBackgroundColor(ui::Color::rgb(45, 52, 61));
  // From system version 7 the background is placed inside a root view that carries the offset
  // below the status bar. Either way backgroundView_ holds the whole layout, so the code that
  // follows needs no version test.
  if (ui::Device::current().systemVersionNumber() >= 7) {
    auto root = foundation::make<ui::View>(frame);
    root->addSubview(backgroundView_);
    setView(root);
  } else {
    setView(backgroundView_);
  }
}

// The order of adding views is their stacking order: the icon lies under the clear remote view and
// shows until a picture covers it, and the local picture lies above the remote one.
void VideoViewController::viewDidLoad() {
  if (auto stack = navigationController()) stack->setNavigationBarHidden(true, false);
  const double height = backgroundView_->frame().height();

  statusStrip_ = foundation::make<ui::ImageView>(ui::Rect{0, 0, kVideoScreenWidth, kVideoStripHeight});
  statusStrip_->setImage(ui::Image::named("point_bg.png"));
  statusStrip_->setUserInteractionEnabled(false);
  statusLabel_ = foundation::make<ui::Label>(ui::Rect{5, 0, 265, kVideoStripHeight});
  statusLabel_->setTextColor(ui::Color::white());
  statusLabel_->setFont(ui::Font::system(13));
  statusLabel_->setBackgroundColor(ui::Color::clear());
  statusStrip_->addSubview(statusLabel_);
  backgroundView_->addSubview(statusStrip_);

  auto icon = ui::ImageView::withImage(ui::Image::named("video_icon.png"));
  icon->setCenter({160, 213});
  backgroundView_->addSubview(icon);

  remoteVideoView_ = foundation::make<ui::View>(ui::Rect{0, 0, kVideoScreenWidth, height - kBarHeight});
  remoteVideoView_->setBackgroundColor(ui::Color::clear());
  // With interaction off here and on the local view, touches pass through to the controller, which
  // is what lets a drag start anywhere on the screen.
  remoteVideoView_->setUserInteractionEnabled(false);
  backgroundView_->addSubview(remoteVideoView_);
  // The start position keeps the picture above the bottom bar: at a height of 460 it ends at 283 +
  // 107 = 390, while the bar begins at 460 - 54 = 406.
  localVideoView_ =
      foundation::make<ui::View>(ui::Rect{15, height <= 480 ? 283.0 : 330.0, kLocalVideoWidth, kLocalVideoHeight});
  localVideoView_->setBackgroundColor(ui::Color::clear());
  localVideoView_->setUserInteractionEnabled(false);
  backgroundView_->addSubview(localVideoView_);

  if (callStatus_ == kIncomingCall) {
    statusLabel_->setText(foundation::format("%s邀请您进行视频通话", voipNo_.c_str()));
    incomingBar_ = makeBar(true);
  } else {
    auto voip = videoVoIP();
    // A missing manager and a refused dial both leave an empty id. onCallEvents ignores every
    // event from then on, so the user leaves with the hang-up button.
    callID_ = voip ? voip->makeCallWithType(kVideoMediaType, voipNo_) : std::string();
    statusLabel_->setText(callID_.empty() ? "对方不在线或网络不给力" : "正在等待对方接受邀请......");
    outgoingBar_ = makeBar(false);
  }
  // Registered last, because the handler writes to statusLabel_ and compares with the callID_ an
  // outgoing call has just received.
  observeNotifications();
}

void VideoViewController::viewWillAppear(bool /*animated*/) {
  // The SDK gets raw pointers; ownership stays with the two members, which viewDidLoad must have
  // filled by now.
  if (auto voip = videoVoIP()) voip->setVideoView(remoteVideoView_.get(), localVideoView_.get());
}

void VideoViewController::viewDidDisappear(bool /*animated*/) {
  if (auto voip = videoVoIP()) voip->enableLoudsSpeaker(false);
}

// The handler holds the screen weakly, otherwise the notification center would keep it alive. The
// observer is registered under this, the key that leave() and the destructor use to remove it.
void VideoViewController::observeNotifications() {
  std::weak_ptr<VideoViewController> weak = weakSelf<VideoViewController>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(this, kNotificationCallEvent, [weak](const foundation::Notification& notification) {
    if (auto self = weak.lock()) self->onCallEvents(callOfEvent(notification.object));
  });
  // System events change nothing on this screen.
  center.addObserver(this, kNotificationSystemEvent, [](const foundation::Notification&) {});
}

// The frame is relative to the bar, and the button's target is a weak reference, so a bar does not
// keep its own screen alive.
std::shared_ptr<ui::Button> VideoViewController::addBarButton(ui::View& bar, ui::Rect frame, const std::string& image,
                                                              const std::string& pressedImage,
                                                              const std::string& title,
                                                              void (VideoViewController::*action)()) {
  auto button = foundation::make<ui::Button>(frame);
  button->setBackgroundImage(ui::Image::named(image), ui::ControlState::Normal);
  button->setBackgroundImage(ui::Image::named(pressedImage), ui::ControlState::Highlighted);
  button->setTitle(title);
  button->setTitleColor(ui::Color::white());
  button->addTarget(weakSelf<VideoViewController>(), action, ui::ControlEvent::TouchUpInside);
  bar.addSubview(button);
  return button;
}

// Both kinds of bar set hangupButton_, but only the incoming one sets answerButton_. The caller
// stores the bar in the matching member, where buildCallBar finds it for removal.
std::shared_ptr<ui::View> VideoViewController::makeBar(bool incoming) {
  const double height = backgroundView_->frame().height();
  auto bar = foundation::make<ui::View>(ui::Rect{0, height - kBarHeight, kVideoScreenWidth, kBarHeight});
  bar->setBackgroundColor(incoming ? ui::Color::rgb(75, 85, 150) : ui::Color::clear());
  if (incoming) {
    answerButton_ = addBarButton(*bar, {15, 6, 201, 42}, "video_button_off.png", "video_button_on.png", "开始视频通话",
                                 &VideoViewController::answer);
    hangupButton_ = addBarButton(*bar, {238, 6, 76, 42}, "video_button1_off.png", "video_button1_on.png", "结束",
                                 &VideoViewController::hangup);
  } else {
    hangupButton_ = addBarButton(*bar, {15, 6, 291, 42}, "video_button2_off.png", "video_button2_on.png",
                                 "结束视频通话", &VideoViewController::hangup);
  }
  backgroundView_->addSubview(bar);
  return bar;
}

void VideoViewController::buildCallBar() {
  // An incoming call comes here twice, first from answer() and then with the answered event; the
  // second time only raises the existing bar.
  if (callBar_) {
    backgroundView_->bringSubviewToFront(callBar_.get());
    return;
  }
  statusLabel_->setHidden(true);
  statusStrip_->setHidden(true);
  // Goes through the addresses of the members so that each can be reset as well as taken off the
  // screen. At most one bar has been made, so a null entry is normal.
  for (auto* bar : {&outgoingBar_, &incomingBar_}) {
    if (*bar) (*bar)->removeFromSuperview();
    *bar = nullptr;
  }
  answerButton_ = nullptr;
  // An outgoing call reports the incoming status from here on; viewDidLoad has made its choice by
  // then.
  callStatus_ = kIncomingCall;
  const double height = backgroundView_->frame().height();
  callBar_ = foundation::make<ui::View>(ui::Rect{0, height - kBarHeight, kVideoScreenWidth, kBarHeight});
  callBar_->setBackgroundColor(ui::Color::clear());
  hangupButton_ = foundation::make<ui::Button>(ui::Rect{15, 6, 291, 42});
  hangupButton_->setImage(ui::Image::named("call_hang_up_button.png"), ui::ControlState::Normal);
  hangupButton_->setImage(ui::Image::named("call_hang_up_button_on.png"), ui::ControlState::Highlighted);
  hangupButton_->addTarget(weakSelf<VideoViewController>(), &VideoViewController::hangup,
                           ui::ControlEvent::TouchUpInside);
  callBar_->addSubview(hangupButton_);
  // Lies on top of the hang-up button, at 200 to 255 within its 15 to 306, and is therefore added
  // after it.
  timeLabel_ = foundation::make<ui::Label>(ui::Rect{200, 15, 55, 24});
  timeLabel_->setTextColor(ui::Color::white());
  timeLabel_->setFont(ui::Font::system(14));
  timeLabel_->setTextAlignment(ui::TextAlignment::Right);
  timeLabel_->setBackgroundColor(ui::Color::clear());
  callBar_->addSubview(timeLabel_);
  backgroundView_->addSubview(callBar_);
  // With a single camera switching would select the same one again, so the button is left out.
  if (cameraInfoArr_.size() > 1) {
    cameraSwitchButton_ = foundation::make<ui::Button>(ui::Rect{230, 35, 70, 35});
    cameraSwitchButton_->setImage(ui::Image::named("camera_switch.png"), ui::ControlState::Normal);
    cameraSwitchButton_->addTarget(weakSelf<VideoViewController>(), &VideoViewController::switchCamera,
                                   ui::ControlEvent::TouchUpInside);
    backgroundView_->addSubview(cameraSwitchButton_);
  }
}

void VideoViewController::answer() {
  auto voip = videoVoIP();
  // Zero means accepted. A missing manager gives -1 and so takes the same way out as a refused
  // accept.
  const int64_t answered = voip ? voip->acceptCallWithType(callID_, kVideoMediaType) : -1;
  ui::Application::shared().setIdleTimerDisabled(true);
  if (answered != 0) {
    leave();
    return;
  }
  // The bar changes at once, but the clock waits for the answered event.
  buildCallBar();
}

void VideoViewController::onCallEvents(const VoIPCall& call) {
  // The test for an empty id matters because an undialled call has an empty callID_, which would
  // match an event without an id.
  if (call.callID.empty() || call.callID != callID_) return;
  switch (call.callStatus) {
    case kVoIPCallProceeding:
      statusLabel_->setText("呼叫中...");
      break;
    case kVoIPCallAlerting:
      statusLabel_->setText("等待对方接听");
      break;
    case kVoIPCallFailed:
      CallsVoIP::setCallBusy(false);
      statusLabel_->setText(videoCallFailureText(call.reason));
      // The reason stays readable for 3 seconds, then hangup() adds its own half second before the
      // screen goes.
      later(kFailedHangupDelay, &VideoViewController::hangup);
      break;
    case kVoIPCallAnswered:
      CallsVoIP::setCallBusy(true);
      // Must come before the time text is set, since timeLabel_ is created in there.
      buildCallBar();
      statusLabel_->setText("通话中...");
      timeLabel_->setText("00:00");
      startClock();
      if (auto voip = videoVoIP()) voip->enableLoudsSpeaker(true);
      break;
    case kVoIPCallReleased:
      CallsVoIP::setCallBusy(false);
      statusLabel_->setText(kVideoHangingUpText);
      // After a user's hang-up the half-second timer usually gets to leave() first, and this later
      // one finds left_ set.
      later(kReleasedLeaveDelay, &VideoViewController::leave);
      break;
    default:
      break;
  }
}

void VideoViewController::startClock() {
  // A repeated answered event must not start a second timer, which would make the talk time run at
  // double speed.
  if (timer_) return;
  std::weak_ptr<VideoViewController> weak = weakSelf<VideoViewController>();
  timer_ = foundation::Timer::scheduled(1.0, true, [weak](foundation::Timer&) {
    if (auto self = weak.lock()) self->updateRealtimeLabel();
  });
  // Makes the first step at once instead of a second from now.
  timer_->fire();
}

void VideoViewController::stopClock() { foundation::stopTimer(timer_); }

// The time advances even without a label. Hours appear only when they are not zero: 0, 2, 3 reads
// "02:03" and 1, 2, 3 reads "01:02:03".
void VideoViewController::updateRealtimeLabel() {
  const TalkTime next = nextTalkTime({hhInt_, mmInt_, ssInt_});
  hhInt_ = next.hh;
  mmInt_ = next.mm;
  ssInt_ = next.ss;
  if (!timeLabel_) return;
  timeLabel_->setText(hhInt_ == 0 ? foundation::format("%02d:%02d", mmInt_, ssInt_)
                                  : foundation::format("%02d:%02d:%02d", hhInt_, mmInt_, ssInt_));
}

// The release is put off with a zero delay, so the button's handler returns before the SDK is
// called. Leaving does not depend on a released event, so the screen also closes when nothing was
// dialled.
void VideoViewController::hangup() {
  stopClock();
  statusLabel_->setText(kVideoHangingUpText);
  later(kHangupLeaveDelay, &VideoViewController::leave);
  later(0, &VideoViewController::releaseCall);
}

void VideoViewController::releaseCall() {
  // Done before the id is tested, so the flag is cleared even for a call that never got one.
  CallsVoIP::setCallBusy(false);
  if (callID_.empty()) return;
  if (auto voip = videoVoIP()) voip->releaseCall(callID_);
}

// Once only: a hang-up and the released event it brings both end here.
void VideoViewController::leave() {
  stopClock();
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (left_) return;
  // Set before dismissing, so that a second caller arriving meanwhile turns back.
  left_ = true;
  dismissViewController(true);
}

// The timer is not kept, so a scheduled step cannot be cancelled. Each step must therefore bear
// running after the call's state has moved on.
void VideoViewController::later(double seconds, void (VideoViewController::*step)()) {
  std::weak_ptr<VideoViewController> weak = weakSelf<VideoViewController>();
  foundation::Timer::scheduled(seconds, false, [weak, step](foundation::Timer&) {
    if (auto self = weak.lock()) ((*self).*step)();
  });
}

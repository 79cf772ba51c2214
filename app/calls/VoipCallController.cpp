// The call screen's building, its network check, its start and its end.
#include "app/calls/VoipCallController.h"

#include "KRTiPhoneSDK/QVManagers.h"
#include "app/calls/CallExtras.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/views/NoticeView.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/reachability_manager.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/layer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kCallFunctionHeight = 75;
constexpr const char* kCallConnectingText = "网络正在连接请稍后...";
constexpr const char* kCallMobileNetworkText = "当前是移动网络状态，确定要继续拨打电话吗？";
constexpr const char* kCallThinkAgainTitle = "再想想";
constexpr const char* kCallGoOnTitle = "继续";
// The screens a closing call screen returns to.
constexpr const char* kCallReturnScreens[] = {"ChatViewController", "PhoneVC"};

}  // namespace

// The notification centre knows the observers by this object's address, so they must be gone
// before the address is freed. The report timer's callback holds only a weak reference: left
// running, it would go on firing without effect, which is why the timers are stopped here whatever
// way the screen was closed.
VoipCallController::~VoipCallController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  CallsVoIP::setCallBusy(false);
  foundation::stopTimer(timerRandom_);
  foundation::stopTimer(timerPhone_);
  foundation::stopTimer(timer_);
  if (ringbackplayer_) ringbackplayer_->stop();
}

// Normal mode: isRandom_ keeps its default of false. The partner's number serves as the report's
// toID_, and setPhone sets both IDs once more when the call is prepared.
void VoipCallController::initWithCallerName(const std::string& callerName, const std::string& callerNo,
                                            const std::string& voipNo, int64_t callType) {
  callerName_ = callerName;
  callerNo_ = callerNo;
  voipNo_ = voipNo;
  voipCallType_ = callType;
  // The talk time has to start at zero: backFronts takes a value other than zero as proof that the
  // two talked, and the coin cut-off compares it with the paid minutes.
  hhInt_ = mmInt_ = ssInt_ = 0;
  isLouder_ = false;
  if (auto voip = CallsVoIP::manager()) voip->enableLoudsSpeaker(false);
  toID_ = callerNo;
  fromID_ = UserModel::sharedInstance()->userID();
}

// Random mode has no partner yet, so toID_ is left alone. This must run before the view loads,
// because viewDidLoad and setFunctionView choose the layout by isRandom_.
void VoipCallController::initWithcallSex(int64_t sex) {
  isRandom_ = true;
  callSex_ = sex;
  voipCallType_ = 1;
  hhInt_ = mmInt_ = ssInt_ = 0;
  isLouder_ = false;
  fromID_ = UserModel::sharedInstance()->userID();
}

void VoipCallController::loadView() { BaseViewController::loadView(); }

void VoipCallController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setBackgroundImg();
  checkNetWorkState();
  setNavStaus(2, callerName_, true);
  auto header = call_extras::addCallHeader(*view());
  imgHead_ = header.head;
  realTimeStatusLabel_ = header.status;
  realTimeStatusLabel_->setText(kCallConnectingText);
  if (isRandom_) setViews();
  setFunctionView();
  observeNotifications();
  NoticeView::AddNotice(*view());
  addItemWithTitle<VoipCallController>("", "X", &VoipCallController::btnLeftClicked, true);
}

// The callbacks hold the screen weakly, so being registered does not keep it alive. All of them
// share the key `this`, which lets one removeObserver(this) drop them together, along with the
// accept observer that setPhone adds.
void VoipCallController::observeNotifications() {
  auto& center = foundation::NotificationCenter::defaultCenter();
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  center.addObserver(this, kNotificationCallEvent, [weak](const foundation::Notification& notification) {
    if (auto self = weak.lock()) self->onCallEvents(callOfEvent(notification.object));
  });
  center.addObserver(this, kNotificationHangUpCall, [weak](const foundation::Notification&) {
    if (auto self = weak.lock()) self->hangupCall();
  });
  center.addObserver(this, call_extras::kNotificationRefreshGiftDetails, [weak](const foundation::Notification& notification) {
    if (auto self = weak.lock()) self->setGiftView(foundation::textOf(notification.object));
  });
}

void VoipCallController::setFunctionView() {
  const auto [width, height] = ui::Screen::main().bounds().size;
  functionAreaView_ = foundation::make<ui::View>();
  functionAreaView_->setFrame({0, view()->frame().size.height - call_extras::kFunctionAreaBottom, width, kCallFunctionHeight});
  functionAreaView_->setBackgroundColor(ui::Color::clear());
  // Hidden until the call flow needs it; for a simulated call onReportAnswer shows it right after
  // detailMachine.
  functionAreaView_->setHidden(true);
  view()->addSubview(functionAreaView_);
  if (isRandom_) {
    // Centres three buttons and the two gaps between them. Each following button starts one side
    // plus one gap further right.
    const double left = (width - 3 * call_extras::kCaptionButtonSide - 2 * call_extras::kCaptionButtonGap) / 2;
    const double step = call_extras::kCaptionButtonSide + call_extras::kCaptionButtonGap;
    btnChangePerson_ = addFunctionButton("refresh", "换人", left, &VoipCallController::ChangePerson);
    handfreeButton_ = addFunctionButton("hands_free", "免提", left + step, &VoipCallController::handfree);
    hangUpButton_ = addFunctionButton("off_the_phone", "挂断", left + 2 * step, &VoipCallController::hangupCall);
  } else {
    // Centres a strip 170 wide: on a screen 320 wide it starts at 75. The second button's place
    // comes from the shared side and gap instead, so a change to those constants must be matched
    // here to keep the pair centred.
    const double left = (width - 170) / 2;
    handfreeButton_ = addFunctionButton("hands_free", "免提", left, &VoipCallController::handfree);
    hangUpButton_ = addFunctionButton("off_the_phone", "挂断", left + call_extras::kCaptionButtonSide + call_extras::kCaptionButtonGap,
                                      &VoipCallController::hangupCall);
  }
}

// Places the button inside functionAreaView_, so that view must exist first and x counts from its
// left edge.
std::shared_ptr<ui::Button> VoipCallController::addFunctionButton(const std::string& image, const std::string& caption,
                                                                   double x, void (VoipCallController::*action)()) {
  auto button = call_extras::addCaptionButton(*functionAreaView_, image, caption, x);
  button->addTarget(weakSelf<VoipCallController>(), action, ui::ControlEvent::TouchUpInside);
  return button;
}

// The navigation bar is shared with the other screens of the stack, so the background set here
// must be replaced in viewWillDisappear, or they would inherit it.
void VoipCallController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) {
    navigation->navigationBar().setBackgroundImage(ui::Image::named("alpha_0.png"));
  }
}

void VoipCallController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto navigation = navigationController()) {
    navigation->navigationBar().setBackgroundImage(ui::Image::named("nav_head.png"));
  }
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
  // Takes back the kind 2 that setPhone reports in random mode. The answer to kind 1 starts
  // nothing, as userOnlineKind asks for a partner only after kind 2.
  userOnlineKind(1);
  AppGeneral::sharedInstance()->reStartTimer();
  closeTimer();
  stopTick();
  closeTimerPhone();
}

// A screen presented over this one (a video call) runs a call of its own and keeps the busy
// flag until that call ends.
void VoipCallController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // The screen sits inside containers, so a presentation may belong to the outermost one. Hence
  // the climb to the top parent before asking.
  std::shared_ptr<ui::ViewController> root = self<ui::ViewController>();
  while (auto parent = root->parentViewController()) root = parent;
  if (root->presentedViewController()) return;
  CallsVoIP::setCallBusy(false);
}

// The first report decides; later ones only ask again while the call has not started, so a
// network change never prepares or dials a second call.
void VoipCallController::checkNetWorkState() {
  auto monitor = net::NetworkReachabilityManager::sharedManager();
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  // The monitor is shared and can outlive this screen, so the block must not own it. Any status
  // other than Wi-Fi leads to the question, not just a mobile network.
  monitor->setReachabilityStatusChangeBlock([weak](net::NetworkReachabilityStatus status) {
    auto self = weak.lock();
    if (!self || self->phoneStarted_) return;
    if (status == net::NetworkReachabilityStatus::ViaWiFi) {
      self->setPhone();
    } else {
      self->setalertNetView();
    }
  });
  monitor->startMonitoring();
}

void VoipCallController::setalertNetView() {
  // One alert is built and reused. Several reports can arrive while it is open, and the visibility
  // check keeps it from being shown twice.
  if (!alertNetState_) {
    alertNetState_ = foundation::make<ui::AlertView>("", kCallMobileNetworkText, weakSelf<VoipCallController>(),
                                                     kCallThinkAgainTitle, std::vector<std::string>{kCallGoOnTitle});
  }
  if (!alertNetState_->isVisible()) alertNetState_->show();
}

void VoipCallController::clickedButton(ui::AlertView& alert, int buttonIndex) {
  // Only the network question is handled here, recognised by its address. Its cancel button leaves
  // the screen like the "X" button, any other button goes on with the call.
  if (&alert != alertNetState_.get()) return;
  if (buttonIndex == alert.cancelButtonIndex()) {
    btnLeftClicked();
  } else {
    setPhone();
  }
}

// Reached from a Wi-Fi report and from the alert's button. The flag is set before anything else so
// that whichever comes second does nothing; otherwise the accept observer or the profile request
// would be doubled.
void VoipCallController::setPhone() {
  if (phoneStarted_) return;
  phoneStarted_ = true;
  // Wi-Fi can arrive while the mobile network question is still open, which makes the question
  // pointless.
  if (alertNetState_ && alertNetState_->isVisible()) alertNetState_->dismiss(alertNetState_->cancelButtonIndex(), false);
  if (isRandom_) {
    // Matching does not start here but in the answer: userOnlineKind calls getRandomPerson only if
    // the server accepted kind 2.
    userOnlineKind(2);
    closeTimer();
    std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
    // Registered here and not in observeNotifications, so that only a random screen whose call has
    // been prepared answers calls handed over to it.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, kNotificationAcceptPhone, [weak](const foundation::Notification& notification) {
          auto self = weak.lock();
          if (!self) return;
          self->answer(foundation::textOf(foundation::get(notification.object, "CALLID")),
                       foundation::textOf(foundation::get(notification.object, "CALLNO")));
        });
    return;
  }
  // Both IDs must be in place before getInfo, since submitPhoneSatus reads them when it sends.
  // Dialling comes later, from the answer to the set-up report.
  fromID_ = UserModel::sharedInstance()->userID();
  toID_ = callerNo_;
  getInfo();
  addItemWithTitle<VoipCallController>("", "gift", &VoipCallController::btnRightClicked, false);
}

void VoipCallController::btnLeftClicked() {
  // Must be set before leaving: the delayed step of playVoice checks it and then skips the busy
  // tone and its own hang-up.
  if (userKind_ == 1) isBack_ = true;
  // A simulated call has no call ID, nor has a screen left at the network question. Those report
  // the end themselves and close at once.
  if (callid_) {
    hangupCall();
  } else {
    submitPhoneSatus(kStatusEnded);
    backFronts();
  }
  stopPlayer();
}

void VoipCallController::backFronts() {
  stopTick();
  if (auto voip = CallsVoIP::manager()) voip->enableLoudsSpeaker(false);
  CallsVoIP::restoreDelegate();
  // All three parts count, because the seconds and minutes return to zero: after exactly one hour
  // they are 1, 0 and 0, which is still a talk.
  const bool talked = hhInt_ != 0 || mmInt_ != 0 || ssInt_ != 0;
  auto navigation = navigationController();
  // The evaluation needs a normal call that was talked on and has a chat ID from an accepted
  // report. This check also guards the dereference of chatID_ below.
  if (talked && chatID_ && !isRandom_ && navigation) {
    // Without an evaluation screen in the app the call screen returns as after an unpriced call.
    if (auto evaluation = call_reports::evaluationScreen(personModel_, *chatID_)) {
      // The call screen stays on the stack beneath the evaluation and keeps its observers; the
      // destructor removes them later.
      navigation->pushViewController(evaluation, true);
      return;
    }
  }
  // Removed before the pop, so that a late hang-up or call event cannot start the closing again on
  // a screen that is leaving.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  popBack();
}

void VoipCallController::popBack() {
  auto navigation = navigationController();
  if (!navigation) return;
  // The order of the stack decides, not that of the names. With home, ChatViewController, a
  // profile and this screen, two screens are popped and the chat shows; if neither name is found,
  // just this screen goes.
  for (const auto& screen : navigation->viewControllers()) {
    for (const char* name : kCallReturnScreens) {
      if (screen->className() == name) {
        // The pop changes the stack being walked, so the loop must end here.
        navigation->popToViewController(screen.get(), true);
        return;
      }
    }
  }
  navigation->popViewController(true);
  stopTick();
}

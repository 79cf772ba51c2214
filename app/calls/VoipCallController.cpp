// The call screen's building, its network check, its start and its end.
#include "app/calls/VoipCallController.h"

#include "KRTiPhoneSDK/QVManagers.h"
#include "app/calls/CallsVoIP.h"
#include "app/calls/EvaluationScreen.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/UserModel.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/reachability_manager.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/layer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kCallStatusFontSize = 19;
constexpr double kCallHeadSide = 80;
constexpr double kCallHeadTop = 84;
constexpr double kCallFunctionHeight = 75;
constexpr double kCallFunctionBottom = 150;
constexpr double kCallButtonSide = 55;
constexpr double kCallButtonCellHeight = 85;
constexpr double kCallCaptionHeight = 30;
constexpr double kCallCaptionFontSize = 14;
constexpr double kCallButtonGap = 60;
constexpr const char* kCallConnectingText = "网络正在连接请稍后...";
constexpr const char* kCallMobileNetworkText = "当前是移动网络状态，确定要继续拨打电话吗？";
constexpr const char* kCallThinkAgainTitle = "再想想";
constexpr const char* kCallGoOnTitle = "继续";
// The screens a closing call screen returns to.
constexpr const char* kCallReturnScreens[] = {"ChatViewController", "PhoneVC"};
constexpr const char* kEvaluationScreen = "EvaluationVC";

}  // namespace

VoipCallController::~VoipCallController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  DemoGlobalClass::sharedInstance()->setIsCallBusy(false);
  foundation::stopTimer(timerRandom_);
  foundation::stopTimer(timerPhone_);
  foundation::stopTimer(timer_);
  if (ringbackplayer_) ringbackplayer_->stop();
}

void VoipCallController::initWithCallerName(const std::string& callerName, const std::string& callerNo,
                                            const std::string& voipNo, int64_t callType) {
  callerName_ = callerName;
  callerNo_ = callerNo;
  voipNo_ = voipNo;
  voipCallType_ = callType;
  hhInt_ = mmInt_ = ssInt_ = 0;
  isLouder_ = false;
  if (auto voip = CallsVoIP::manager()) voip->enableLoudsSpeaker(false);
  toID_ = callerNo;
  fromID_ = UserModel::sharedInstance()->userID();
}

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
  const double width = ui::Screen::main().bounds().size.width;
  imgHead_ = foundation::make<ui::ImageView>(ui::Rect{(width - kCallHeadSide) / 2, kCallHeadTop, kCallHeadSide,
                                                      kCallHeadSide});
  imgHead_->setImage(ui::Image::named("logo"));
  imgHead_->layer().setCornerRadius(kCallHeadSide / 2);
  imgHead_->layer().setMasksToBounds(true);
  view()->addSubview(imgHead_);
  realTimeStatusLabel_ = foundation::make<ui::Label>();
  const ui::Font font = ui::Font::system(kCallStatusFontSize);
  realTimeStatusLabel_->setFrame({0, imgHead_->frame().maxY() + 10, width, font.lineHeight() + 5});
  realTimeStatusLabel_->setNumberOfLines(2);
  realTimeStatusLabel_->setTextAlignment(ui::TextAlignment::Center);
  realTimeStatusLabel_->setFont(font);
  realTimeStatusLabel_->setTextColor(ui::Color::hex("ffe5b2"));
  realTimeStatusLabel_->setBackgroundColor(ui::Color::clear());
  realTimeStatusLabel_->setText(kCallConnectingText);
  view()->addSubview(realTimeStatusLabel_);
  if (isRandom_) setViews();
  setFunctionView();
  observeNotifications();
  addItemWithTitle<VoipCallController>("", "X", &VoipCallController::btnLeftClicked, true);
}

void VoipCallController::observeNotifications() {
  auto& center = foundation::NotificationCenter::defaultCenter();
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  center.addObserver(this, kNotificationCallEvent, [weak](const foundation::Notification& notification) {
    if (auto self = weak.lock()) self->onCallEvents(callOfEvent(notification.object));
  });
  center.addObserver(this, kNotificationHangUpCall, [weak](const foundation::Notification&) {
    if (auto self = weak.lock()) self->hangupCall();
  });
}

void VoipCallController::setFunctionView() {
  const auto [width, height] = ui::Screen::main().bounds().size;
  functionAreaView_ = foundation::make<ui::View>();
  functionAreaView_->setFrame({0, view()->frame().size.height - kCallFunctionBottom, width, kCallFunctionHeight});
  functionAreaView_->setBackgroundColor(ui::Color::clear());
  functionAreaView_->setHidden(true);
  view()->addSubview(functionAreaView_);
  if (isRandom_) {
    const double left = (width - 3 * kCallButtonSide - 2 * kCallButtonGap) / 2;
    const double step = kCallButtonSide + kCallButtonGap;
    btnChangePerson_ = addFunctionButton("refresh", "换人", left, &VoipCallController::ChangePerson);
    handfreeButton_ = addFunctionButton("hands_free", "免提", left + step, &VoipCallController::handfree);
    hangUpButton_ = addFunctionButton("off_the_phone", "挂断", left + 2 * step, &VoipCallController::hangupCall);
  } else {
    const double left = (width - 170) / 2;
    handfreeButton_ = addFunctionButton("hands_free", "免提", left, &VoipCallController::handfree);
    hangUpButton_ = addFunctionButton("off_the_phone", "挂断", left + kCallButtonSide + kCallButtonGap,
                                      &VoipCallController::hangupCall);
  }
}

std::shared_ptr<ui::Button> VoipCallController::addFunctionButton(const std::string& image, const std::string& caption,
                                                                   double x, void (VoipCallController::*action)()) {
  auto cell = foundation::make<ui::View>();
  cell->setFrame({x, 0, kCallButtonSide, kCallButtonCellHeight});
  auto button = foundation::make<ui::Button>();
  button->setFrame({0, 0, kCallButtonSide, kCallButtonSide});
  button->setImage(ui::Image::named(image), ui::ControlState::Normal);
  button->setImage(ui::Image::named(image + "_yes"), ui::ControlState::Selected);
  button->addTarget(weakSelf<VoipCallController>(), action, ui::ControlEvent::TouchUpInside);
  auto label = foundation::make<ui::Label>();
  label->setFrame({0, kCallButtonCellHeight - kCallCaptionHeight, kCallButtonSide, kCallCaptionHeight});
  label->setFont(ui::Font::system(kCallCaptionFontSize));
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(caption);
  cell->addSubview(button);
  cell->addSubview(label);
  functionAreaView_->addSubview(cell);
  return button;
}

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
  userOnlineKind(1);
  AppGeneral::sharedInstance()->reStartTimer();
  closeTimer();
  stopTick();
  closeTimerPhone();
}

void VoipCallController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  DemoGlobalClass::sharedInstance()->setIsCallBusy(false);
}

// The first report decides; later ones only ask again while the call has not started, so a
// network change never prepares or dials a second call.
void VoipCallController::checkNetWorkState() {
  auto monitor = net::NetworkReachabilityManager::sharedManager();
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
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
  if (!alertNetState_) {
    alertNetState_ = foundation::make<ui::AlertView>("", kCallMobileNetworkText, weakSelf<VoipCallController>(),
                                                     kCallThinkAgainTitle, std::vector<std::string>{kCallGoOnTitle});
  }
  if (!alertNetState_->isVisible()) alertNetState_->show();
}

void VoipCallController::clickedButton(ui::AlertView& alert, int buttonIndex) {
  if (&alert != alertNetState_.get()) return;
  if (buttonIndex == alert.cancelButtonIndex()) {
    btnLeftClicked();
  } else {
    setPhone();
  }
}

void VoipCallController::setPhone() {
  if (phoneStarted_) return;
  phoneStarted_ = true;
  if (alertNetState_ && alertNetState_->isVisible()) alertNetState_->dismiss(alertNetState_->cancelButtonIndex(), false);
  if (isRandom_) {
    userOnlineKind(2);
    closeTimer();
    std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, kNotificationAcceptPhone, [weak](const foundation::Notification& notification) {
          auto self = weak.lock();
          if (!self) return;
          self->answer(foundation::textOf(foundation::get(notification.object, "CALLID")),
                       foundation::textOf(foundation::get(notification.object, "CALLNO")));
        });
    return;
  }
  fromID_ = UserModel::sharedInstance()->userID();
  toID_ = callerNo_;
  getInfo();
  addItemWithTitle<VoipCallController>("", "gift", &VoipCallController::btnRightClicked, false);
}

// The gift panel comes with the in-call gifts; until then the gift button opens nothing.
void VoipCallController::btnRightClicked() {}

void VoipCallController::btnLeftClicked() {
  if (userKind_ == 1) isBack_ = true;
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
  const bool talked = hhInt_ != 0 || mmInt_ != 0 || ssInt_ != 0;
  auto navigation = navigationController();
  if (talked && chatID_ && !isRandom_ && navigation) {
    // Without an evaluation screen in the app the call screen returns as after an unpriced call.
    if (auto evaluation = foundation::ClassRegistry::create<ui::ViewController>(kEvaluationScreen)) {
      if (auto rating = std::dynamic_pointer_cast<EvaluationScreen>(evaluation)) {
        rating->setPersonMD(personModel_);
        rating->setChatID(*chatID_);
      }
      navigation->pushViewController(evaluation, true);
      return;
    }
  }
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  popBack();
}

void VoipCallController::popBack() {
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& screen : navigation->viewControllers()) {
    for (const char* name : kCallReturnScreens) {
      if (screen->className() == name) {
        navigation->popToViewController(screen.get(), true);
        return;
      }
    }
  }
  navigation->popViewController(true);
  stopTick();
}

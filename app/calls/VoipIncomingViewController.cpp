// The incoming call screen's building, its life on the navigation stack and its leaving.
#include "app/calls/VoipIncomingViewController.h"

#include "app/calls/CallExtras.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/shell/links/ChatNotifications.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kIncomingAreaHeight = 85;

}  // namespace

VoipIncomingViewController::~VoipIncomingViewController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  foundation::stopTimer(timer_);
  foundation::stopTimer(timerPhone_);
  CallsVoIP::setCallBusy(false);
  CallsVoIP::restoreDelegate();
}

void VoipIncomingViewController::initWithName(const std::string& name, const std::string& phoneNO,
                                              const std::string& callID) {
  contactName_ = name;
  contactPhoneNO_ = phoneNO;
  callID_ = callID;
  talkTime_ = {};
  isLouder_ = false;
  status_ = kStatusRinging;
}

void VoipIncomingViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setBackgroundImg();
  setNavStaus(2, contactName_, true);
  auto header = call_extras::addCallHeader(*view());
  imgHead_ = header.head;
  statusLabel_ = header.status;
  buildAreas();
  addItemWithTitle<VoipIncomingViewController>("", "X", &VoipIncomingViewController::btnLeftClicked, true);
  observeNotifications();
  getInfo();
}

std::shared_ptr<ui::View> VoipIncomingViewController::addArea() {
  auto area = foundation::make<ui::View>();
  area->setFrame({0, view()->frame().size.height - call_extras::kFunctionAreaBottom,
                  ui::Screen::main().bounds().size.width, kIncomingAreaHeight});
  area->setBackgroundColor(ui::Color::clear());
  view()->addSubview(area);
  return area;
}

std::shared_ptr<ui::Button> VoipIncomingViewController::addAreaButton(ui::View& area, const std::string& image,
                                                                      const std::string& caption, double x,
                                                                      void (VoipIncomingViewController::*action)()) {
  auto button = call_extras::addCaptionButton(area, image, caption, x);
  button->addTarget(weakSelf<VoipIncomingViewController>(), action, ui::ControlEvent::TouchUpInside);
  return button;
}

void VoipIncomingViewController::buildAreas() {
  const double first = (ui::Screen::main().bounds().size.width - 170) / 2;
  const double second = first + call_extras::kCaptionButtonSide + call_extras::kCaptionButtonGap;
  ringingArea_ = addArea();
  rejectButton_ = addAreaButton(*ringingArea_, "off_the_phone_yes", "拒接", first, &VoipIncomingViewController::hangup);
  answerButton_ = addAreaButton(*ringingArea_, "answer_the_phone", "接听", second, &VoipIncomingViewController::answer);
  callArea_ = addArea();
  handfreeButton_ = addAreaButton(*callArea_, "hands_free", "免提", first, &VoipIncomingViewController::handfree);
  hangUpButton_ = addAreaButton(*callArea_, "off_the_phone", "挂断", second, &VoipIncomingViewController::hangup);
  callArea_->setHidden(true);
}

void VoipIncomingViewController::observeNotifications() {
  auto& center = foundation::NotificationCenter::defaultCenter();
  std::weak_ptr<VoipIncomingViewController> weak = weakSelf<VoipIncomingViewController>();
  center.addObserver(this, kNotificationCallEvent, [weak](const foundation::Notification& notification) {
    if (auto self = weak.lock()) self->onCallEvents(callOfEvent(notification.object));
  });
  center.addObserver(this, call_extras::kNotificationRefreshGiftDetails, [weak](const foundation::Notification& notification) {
    if (auto self = weak.lock()) self->setGiftView(foundation::textOf(notification.object));
  });
}

// The model is kept whatever the answer: the evaluation gets it either way.
void VoipIncomingViewController::getInfo() {
  std::weak_ptr<VoipIncomingViewController> weak = weakSelf<VoipIncomingViewController>();
  call_extras::requestPartner(*view(), contactVoip_, [weak](std::shared_ptr<PersonInfoModel> partner) {
    auto self = weak.lock();
    if (!self) return;
    self->personModel_ = std::move(partner);
    if (resultCode(self->personModel_->result()) != kResultSuccess) return;
    call_extras::showPartner(*self, *self->imgHead_, *self->personModel_);
    self->setMessageView();
  });
}

void VoipIncomingViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) {
    navigation->navigationBar().setBackgroundImage(ui::Image::named("alpha_0.png"));
  }
}

void VoipIncomingViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto navigation = navigationController()) {
    navigation->navigationBar().setBackgroundImage(ui::Image::named("nav_head.png"));
  }
  foundation::stopTimer(timerPhone_);
}

void VoipIncomingViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  CallsVoIP::setCallBusy(false);
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
}

// Once: a hang-up after the released event (or the other way round) leaves one time.
void VoipIncomingViewController::leave() {
  if (left_) return;
  left_ = true;
  foundation::stopTimer(timer_);
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  auto navigation = navigationController();
  if (!navigation) return;
  const bool talked = talkTime_.hh + talkTime_.mm + talkTime_.ss > 0;
  if (talked && chatID_) {
    if (auto evaluation = call_reports::evaluationScreen(personModel_, *chatID_)) {
      navigation->pushViewController(evaluation, true);
      return;
    }
  }
  navigation->popViewController(true);
}

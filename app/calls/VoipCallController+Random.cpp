// Random matching: the match requests, the dialling side, taking the partner's call and "换人".
#include <cmath>

#include "KRTiPhoneSDK/QVManagers.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/calls/VoipCallController.h"
#include "app/shell/views/LoadingView.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kMatchDotsWidth = 200;
constexpr double kMatchDotsHeight = 20;

}  // namespace

// The old info and waiting views go first, because every search round comes through here and would
// otherwise stack another animation on the screen.
void VoipCallController::setViews() {
  removeMessageView();
  removeWaitingView();
  const double width = ui::Screen::main().bounds().size.width;
  const double lineHeight = ui::Font::system(19).lineHeight();
  viewAnimation_ = foundation::make<ui::View>();
  viewAnimation_->setFrame({0, realTimeStatusLabel_->frame().maxY(), width, lineHeight + 30});
  // Centred across the screen: at a width of 320 the dots start at (320 - 200) / 2 = 60.
  auto dots = foundation::make<LoadingView>(
      ui::Rect{(width - kMatchDotsWidth) / 2, lineHeight + 20, kMatchDotsWidth, kMatchDotsHeight});
  dots->startAnimating();
  viewAnimation_->addSubview(dots);
  view()->addSubview(viewAnimation_);
  showStatus("接入中……");
  imgHead_->setImage(ui::Image::named("logo.png"));
}

void VoipCallController::getRandomPerson() {
  if (!isRandom_) return;
  setViews();
  // While a call is running the search ends altogether: the repeating timer is stopped and no
  // request is sent.
  if (CallsVoIP::isCallBusy()) {
    closeTimer();
    return;
  }
  imgHead_->setImage(ui::Image::named("logo"));
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  NetWorkConnect::manager()->postDataWith({{"sex", callSex_}}, kRandomPhonePath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            auto self = weak.lock();
                                            if (!self) return;
                                            auto match = RandomPhoneMD::modelObjectWithDictionary(reply);
                                            if (resultCode(match->result()) == kResultSuccess) {
                                              self->randomPerson_ = match;
                                              self->detaildPhone();
                                            } else {
                                              // A failed reply is not shown to the user; the timer
                                              // simply asks again after kMatchInterval.
                                              self->reStartTimer();
                                            }
                                          });
}

// Sorts a match into three outcomes: still queued, this side dials, or wait for the partner to
// call. Only dialling leaves the match timer stopped, so no new search interrupts it.
void VoipCallController::detaildPhone() {
  closeTimer();
  functionAreaView_->setHidden(true);
  // The queue is tested before the partner: with a length of 3 the screen shows "前方排队人数：3人" and
  // the search is repeated later.
  if (randomPerson_->queueLength() > 0) {
    showStatus(foundation::format("前方排队人数：%ld人", static_cast<long>(randomPerson_->queueLength())));
    reStartTimer();
    return;
  }
  const auto& partner = randomPerson_->otherPeople();
  if ((partner && partner->location() == 1) || randomPerson_->fromMe()) {
    callerNo_ = partner ? partner->userId() : std::string();
    toID_ = callerNo_;
    // This side dials, so the user is the sender; answers() sets the two ids the other way round.
    fromID_ = UserModel::sharedInstance()->userID();
    submitPhoneSatus(kStatusSetUp);
    callPhone();
    return;
  }
  showStatus("等待中……");
  reStartTimer();
}

void VoipCallController::reStartTimer() {
  // Stopping the old timer first keeps a single one running, however often a round ends here.
  closeTimer();
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  timerRandom_ = foundation::Timer::scheduled(kMatchInterval, true, [weak](foundation::Timer&) {
    if (auto self = weak.lock()) self->getRandomPerson();
  });
}

void VoipCallController::closeTimer() { foundation::stopTimer(timerRandom_); }

// Answers the partner's call once: a repeated hand-over of the same call is not answered again.
void VoipCallController::answer(const std::string& callId, const std::string& callNo) {
  if (acceptedCalls_.contains(callId)) return;
  // Must be set before getInfo(), which asks for the profile of callerNo_.
  callerNo_ = callNo;
  callid_ = callId;
  getInfo();
  auto voip = CallsVoIP::manager();
  if (voip && voip->acceptCall(callId) == 0) {
    // Recorded only after the accept succeeded, so a call that could not be taken may be tried
    // again when it is handed over once more.
    acceptedCalls_.insert(callId);
    status_ = kAcceptedRandomCall;
    refreshView();
  }
  removeWaitingView();
}

// The status test keeps answers() from being scheduled unless answer() has accepted a call.
void VoipCallController::refreshView() {
  if (status_ != kAcceptedRandomCall) return;
  removeWaitingView();
  later(kAnswerDelay, &VoipCallController::answers);
}

// The call was answered in answer(): it is not accepted a second time here.
void VoipCallController::answers() {
  if (auto voip = CallsVoIP::manager()) voip->enableLoudsSpeaker(true);
  // The partner dialled here, so the partner is the sender.
  fromID_ = callerNo_;
  toID_ = UserModel::sharedInstance()->userID();
  submitPhoneSatus(kStatusRunning);
  reStartTimerPhone();
  // The match is made; a timer left running would start another search during the call.
  closeTimer();
  removeWaitingView();
  functionAreaView_->setHidden(false);
}

// The order matters: releaseCall() runs directly, not through later() as in hangupCall(), because
// it clears the busy flag and getRandomPerson() would otherwise stop the search. The ended report
// also goes out before the search can bring new ids.
void VoipCallController::ChangePerson() {
  stopTick();
  releaseCall();
  submitPhoneSatus(kStatusEnded);
  closeTimerPhone();
  getRandomPerson();
  removeMessageView();
  functionAreaView_->setHidden(true);
}

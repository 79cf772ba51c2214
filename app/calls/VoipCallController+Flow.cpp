// The call itself: the partner's profile, dialling, the call's events, the talk time, the
// hands-free switch and hanging up.
#include "KRTiPhoneSDK/QVManagers.h"
#include "app/calls/CallExtras.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/calls/VoipCallController.h"
#include "platform/foundation/format.h"
#include "platform/ui/color.h"

namespace {

constexpr const char* kCallUnreachableText = "对方不在线或网络不给力";
constexpr const char* kCallHangingUpText = "正在挂机...";

// Tested in the same switch as the SDK's named statuses, so its value must differ from all of
// those.
constexpr uint32_t kCallTransferredStatus = 10;

bool isBusyReason(int64_t reason) { return reason == 175486 || reason == 175603; }

}  // namespace

// In random mode the failure of one partner reads as still connecting, because the search can go
// on to another. Reason 175409 gives "等待中……" there and "呼叫超时" otherwise; the two version reasons
// and the network one read the same in both modes.
std::string callFailureText(int64_t reason, bool random) {
  switch (reason) {
    case 170013:
      return "该版本不支持此功能";
    case 170014:
      return "对方版本不支持音频";
    case 175001:
      return "网络不给力";
    case 175404:
      return random ? "接入中……" : "对方不在线";
    case 175409:
      return random ? "等待中……" : "呼叫超时";
    case 175486:
    case 175603:
      return random ? "接入中……" : "您拨叫的用户正忙，请稍后再拨";
    default:
      return random ? "接入中……" : "呼叫失败";
  }
}

// Holds the screen weakly, so a step is dropped if the screen has gone by then.
void VoipCallController::later(double seconds, void (VoipCallController::*step)()) {
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  foundation::Timer::scheduled(seconds, false, [weak, step](foundation::Timer&) {
    if (auto self = weak.lock()) ((*self).*step)();
  });
}

void VoipCallController::showStatus(const std::string& text) {
  if (realTimeStatusLabel_) realTimeStatusLabel_->setText(text);
}

// Hang-up is enabled in every state, hands-free only when the caller says so, which onCallEvents
// does once the call is answered. The function area stands for its buttons: without it they are
// not touched.
void VoipCallController::setFunctionButtons(bool handsFreeEnabled) {
  if (!functionAreaView_) return;
  handfreeButton_->setHidden(false);
  handfreeButton_->setEnabled(handsFreeEnabled);
  hangUpButton_->setHidden(false);
  hangUpButton_->setEnabled(true);
}

// Resetting the pointer lets this run again with no effect, as it does on each tick of the talk
// time.
void VoipCallController::removeWaitingView() {
  if (viewAnimation_) viewAnimation_->removeFromSuperview();
  viewAnimation_ = nullptr;
}

void VoipCallController::stopTick() { foundation::stopTimer(timer_); }

void VoipCallController::getInfo() {
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  call_extras::requestPartner(*view(), callerNo_, [weak](std::shared_ptr<PersonInfoModel> partner) {
    auto self = weak.lock();
    if (!self) return;
    // The new profile replaces the old one even when its result is a failure; only the display and
    // the report depend on success.
    self->personModel_ = std::move(partner);
    if (resultCode(self->personModel_->result()) != kResultSuccess) return;
    call_extras::showPartner(*self, *self->imgHead_, *self->personModel_);
    self->setMessageView();
    // A random call is left out because detaildPhone reports its set-up before dialling.
    if (!self->isRandom_) self->submitPhoneSatus(kStatusSetUp);
  });
}

void VoipCallController::callPhone() {
  functionAreaView_->setHidden(false);
  auto voip = CallsVoIP::manager();
  // Without a manager the id is present but empty, which joins the failed dial below: hands-free
  // goes off and hang-up stays usable.
  callid_ = voip ? voip->makeCallWithType(0, callerNo_) : std::string();
  if (callid_->empty()) {
    showStatus(kCallUnreachableText);
    handfreeButton_->setEnabled(false);
    hangUpButton_->setHidden(false);
    hangUpButton_->setEnabled(true);
    functionAreaView_->setHidden(false);
  }
}

void VoipCallController::onCallEvents(const VoIPCall& call) {
  // An unset id means no call has been dialled or taken yet, so every event is foreign.
  if (!callid_ || call.callID != *callid_) return;
  switch (call.callStatus) {
    case kVoIPCallProceeding:
      showStatus("呼叫中...");
      setFunctionButtons(false);
      break;
    case kVoIPCallAlerting:
      if (auto voip = CallsVoIP::manager()) voip->enableLoudsSpeaker(false);
      showStatus("等待对方接听");
      setFunctionButtons(false);
      break;
    case kVoIPCallAnswered: {
      CallsVoIP::setCallBusy(true);
      submitPhoneSatus(kStatusRunning);
      reStartTimerPhone();
      showStatus("00:00");
      // One timer per call, even if the answered event repeats. The first step is fired at once
      // and replaces the "00:00" set above.
      if (!timer_) {
        std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
        timer_ = foundation::Timer::scheduled(1.0, true, [weak](foundation::Timer&) {
          if (auto self = weak.lock()) self->updateRealtimeLabel();
        });
        timer_->fire();
      }
      setFunctionButtons(true);
      // The dialling side of a match has only the partner's id until now, so the profile is loaded
      // once the call stands.
      if (isRandom_) getInfo();
      functionAreaView_->setHidden(false);
      removeWaitingView();
      break;
    }
    case kCallTransferredStatus:
      showStatus("呼叫被转移...");
      break;
    case kVoIPCallReleased:
      stopTick();
      // Must precede getRandomPerson() below, which gives up the search while the flag is set.
      CallsVoIP::setCallBusy(false);
      showStatus(kCallHangingUpText);
      closeTimerPhone();
      if (userKind_ != 1) submitPhoneSatus(kStatusEnded);
      if (isRandom_) {
        getRandomPerson();
        functionAreaView_->setHidden(true);
      } else {
        // Put off by a zero delay so that this event handler has returned before the screen
        // closes.
        later(0, &VoipCallController::backFronts);
      }
      break;
    case kVoIPCallFailed:
      CallsVoIP::setCallBusy(false);
      showStatus(callFailureText(call.reason, isRandom_));
      functionAreaView_->setHidden(false);
      handfreeButton_->setEnabled(false);
      // A busy line ends with the released event the VoIP manager sends after its busy tone.
      if (isBusyReason(call.reason)) break;
      // A random call moves on to the next match and hides the buttons until there is a call
      // again; a direct call has nobody else to try.
      if (isRandom_) {
        getRandomPerson();
        functionAreaView_->setHidden(true);
      } else {
        removeWaitingView();
        detailMachine();
      }
      break;
    default:
      break;
  }
}

// Besides the label this tick does the per-second upkeep of a call: it checks the paid time and
// stops the match timer, so no new search starts during the talk.
void VoipCallController::updateRealtimeLabel() {
  const TalkTime next = nextTalkTime({hhInt_, mmInt_, ssInt_});
  hhInt_ = next.hh;
  mmInt_ = next.mm;
  ssInt_ = next.ss;
  showStatus(talkTimeText(next));
  removeWaitingView();
  cutOffWhenPaidTimeIsUsed();
  closeTimer();
}

void VoipCallController::handfree() {
  // The flag flips only when the switch succeeded, so it keeps telling the real state and the next
  // press asks for the opposite.
  if (!call_extras::switchLoudspeaker(!isLouder_, *handfreeButton_)) return;
  isLouder_ = !isLouder_;
  handfreeButton_->setTitleColor(ui::Color::white());
}

// Release and closing are scheduled separately, so the screen closes after kCloseDelay without
// waiting for a released event. The ended report is skipped for userKind_ 1, as it is when the
// released event comes.
void VoipCallController::hangupCall() {
  if (userKind_ == 1) isBack_ = true;
  stopTick();
  showStatus(kCallHangingUpText);
  later(kCloseDelay, &VoipCallController::backFronts);
  later(0, &VoipCallController::releaseCall);
  closeTimerPhone();
  if (userKind_ != 1) submitPhoneSatus(kStatusEnded);
  stopPlayer();
}

// callid_ is kept after the release, so the released event that follows still passes the test in
// onCallEvents.
void VoipCallController::releaseCall() {
  CallsVoIP::setCallBusy(false);
  if (!callid_) return;
  if (auto voip = CallsVoIP::manager()) voip->releaseCall(*callid_);
}

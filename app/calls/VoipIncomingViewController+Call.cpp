// The incoming call itself: answering, the call's events, the talk time, the callee's reports,
// the loudspeaker, hanging up, gifts and follows.
#include "KRTiPhoneSDK/QVManagers.h"
#include "app/calls/CallExtras.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/calls/VoipIncomingViewController.h"
#include "app/shell/models/GiftItems.h"
#include "app/shell/views/ShowGiftView.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/models/UserModel.h"

namespace {

// The callee always reports the text "1": random calls never reach this screen.
constexpr const char* kIncomingReportKind = "1";
constexpr int64_t kIncomingOnlineKind = 2;

}  // namespace

// The timer is not kept, so a scheduled step cannot be cancelled. While the screen exists the step
// will run, and it has to check for itself whether it still applies, as acceptCall does with
// ended_.
void VoipIncomingViewController::later(double seconds, void (VoipIncomingViewController::*step)()) {
  std::weak_ptr<VoipIncomingViewController> weak = weakSelf<VoipIncomingViewController>();
  foundation::Timer::scheduled(seconds, false, [weak, step](foundation::Timer&) {
    if (auto self = weak.lock()) ((*self).*step)();
  });
}

void VoipIncomingViewController::answer() {
  // The status changes before the delay starts, so a second press during it schedules no second
  // acceptance.
  if (ended_ || status_ == kStatusAccepting) return;
  status_ = kStatusAccepting;
  statusLabel_->setText("正在接听...");
  addItemWithTitle<VoipIncomingViewController>("", "gift", &VoipIncomingViewController::btnRightClicked, false);
  later(kAnswerDelay, &VoipIncomingViewController::acceptCall);
}

// Billing starts with the connected call (event 4), not with the acceptance: a call that never
// connects is never reported as running.
void VoipIncomingViewController::acceptCall() {
  // The call can end during the delay after answer(), by either side; accepting it then would act
  // on a released call.
  if (ended_) return;
  if (auto voip = CallsVoIP::manager()) {
    // The loudspeaker is on from the acceptance until the answered event switches it off.
    voip->enableLoudsSpeaker(true);
    voip->acceptCallWithType(callID_, 0);
  }
  AppGeneral::sharedInstance()->userOnlineKind(kIncomingOnlineKind, [](const auto&, const auto&) {});
}

void VoipIncomingViewController::startReports() {
  // A repeated answered event must neither send an extra report nor start a second timer.
  if (timerPhone_) return;
  // The timer first fires after a whole interval, so the report for the start of the call is sent
  // by hand: reports go out at 0, then after one interval, two intervals and so on.
  submitPhoneSatus(kReportRunning);
  std::weak_ptr<VoipIncomingViewController> weak = weakSelf<VoipIncomingViewController>();
  timerPhone_ = foundation::Timer::scheduled(kReportInterval, true, [weak](foundation::Timer&) {
    if (auto self = weak.lock()) self->submitPhoneSatus(kReportRunning);
  });
}

void VoipIncomingViewController::showCallArea() {
  callArea_->setHidden(false);
  ringingArea_->setHidden(true);
}

void VoipIncomingViewController::onCallEvents(const VoIPCall& call) {
  // Events of other calls are ignored. After endCall the release event of this call is dropped
  // too, so a hang-up by the user does not schedule a second leave.
  if (call.callID != callID_ || ended_) return;
  switch (call.callStatus) {
    case kVoIPCallAlerting:
      showCallArea();
      break;
    case kVoIPCallFailed:
      // The screen stays for the user to hang up; a failed call is not billed on.
      CallsVoIP::setCallBusy(false);
      // ended_ stays false here, so the user's hang-up still goes through endCall and sends the
      // end report.
      foundation::stopTimer(timerPhone_);
      break;
    case kVoIPCallAnswered:
      if (auto voip = CallsVoIP::manager()) voip->enableLoudsSpeaker(false);
      statusLabel_->setText("00:00");
      // A second answered event keeps the running clock. The label then shows 00:00 only until the
      // next tick, as talkTime_ is not reset.
      if (!timer_) {
        std::weak_ptr<VoipIncomingViewController> weak = weakSelf<VoipIncomingViewController>();
        timer_ = foundation::Timer::scheduled(1.0, true, [weak](foundation::Timer&) {
          if (auto self = weak.lock()) self->updateRealtimeLabel();
        });
        // Runs the first tick at once instead of a second after the connection.
        timer_->fire();
      }
      showCallArea();
      startReports();
      break;
    case kVoIPCallReleased:
      // Ends and reports the call immediately; only leaving the screen waits.
      endCall();
      later(kReleasedLeaveDelay, &VoipIncomingViewController::leave);
      break;
    default:
      break;
  }
}

void VoipIncomingViewController::updateRealtimeLabel() {
  talkTime_ = nextTalkTime(talkTime_);
  statusLabel_->setText(talkTimeText(talkTime_));
}

// The caller comes first and this user second, the same order the caller's own screen uses, so
// both sides name the call alike.
void VoipIncomingViewController::submitPhoneSatus(int status) {
  std::weak_ptr<VoipIncomingViewController> weak = weakSelf<VoipIncomingViewController>();
  call_reports::postStatusReport(contactVoip_, UserModel::sharedInstance()->userID(), status, kIncomingReportKind,
                                 [weak](const foundation::Value& reply) {
                                   auto self = weak.lock();
                                   // The first accepted chat ID is kept. A refused report leaves
                                   // it empty, so the answer to the next one can still fill it;
                                   // unlike on the caller's screen, a refusal does not hang up.
                                   if (!self || self->chatID_) return;
                                   self->chatID_ = call_reports::acceptedChatId(reply);
                                 });
}

void VoipIncomingViewController::endCall() {
  if (ended_) return;
  // Set before releaseCall, so that an event caused by the release finds the call already ended
  // and the end is reported once.
  ended_ = true;
  CallsVoIP::setCallBusy(false);
  if (auto voip = CallsVoIP::manager()) voip->releaseCall(callID_);
  // Stopped before the end report, so that no running report is sent after it.
  foundation::stopTimer(timerPhone_);
  submitPhoneSatus(kReportEnded);
}

// During the delay after a release by the other side, endCall returns at once and this merely
// leaves sooner.
void VoipIncomingViewController::hangup() {
  endCall();
  leave();
}

void VoipIncomingViewController::handfree() {
  // The flag flips only if the switch worked. If turning the loudspeaker on fails, isLouder_ stays
  // false and the next press tries to turn it on again.
  if (call_extras::switchLoudspeaker(!isLouder_, *handfreeButton_)) isLouder_ = !isLouder_;
}

void VoipIncomingViewController::btnRightClicked() {
  std::weak_ptr<VoipIncomingViewController> weak = weakSelf<VoipIncomingViewController>();
  ShowGiftView::ShowGiftScroPage(0, [weak](const std::shared_ptr<GiftItems>& gift, int64_t count) {
    if (auto self = weak.lock()) self->giveGift(gift, count);
  });
}

// Nothing is mirrored from this screen: the caller's side mirrors for kind-1 partners.
void VoipIncomingViewController::giveGift(const std::shared_ptr<GiftItems>& gift, int64_t count) {
  std::weak_ptr<VoipIncomingViewController> weak = weakSelf<VoipIncomingViewController>();
  call_extras::sendGift(*view(), contactVoip_, gift, count, [weak](const std::string& text) {
    if (auto self = weak.lock()) self->setGiftView(text);
  });
}

// Centred between the info view's place and the call area.
void VoipIncomingViewController::setGiftView(const std::string& text) {
  if (!callArea_) return;
  const double infoBottom = statusLabel_->frame().maxY() + 10 + call_extras::kInfoViewHeight;
  // Leaves equal space above and below the row. If the info view ended at 300, the call area began
  // at 500 and the row were 60 high, y would be 370, with 70 free on each side.
  const double y = (callArea_->frame().origin.y + infoBottom - call_extras::kGiftRowHeight) / 2;
  giftCell_ = call_extras::showGiftRow(giftCell_, *view(), y, text);
}

// Needs the partner's profile and does nothing without it. It runs again after each follow change,
// handing in the present view and keeping the one it gets back.
void VoipIncomingViewController::setMessageView() {
  if (!personModel_) return;
  std::weak_ptr<VoipIncomingViewController> weak = weakSelf<VoipIncomingViewController>();
  messageView_ = call_extras::showInfo(messageView_, *view(), statusLabel_->frame().maxY() + 10, *personModel_, false,
                                       [weak](int) {
                                         if (auto self = weak.lock()) self->addFansuser();
                                       });
}

void VoipIncomingViewController::addFansuser() {
  std::weak_ptr<VoipIncomingViewController> weak = weakSelf<VoipIncomingViewController>();
  // The info view is built anew from the callback, once the toggle has gone through, so that it
  // shows the profile's new state.
  call_extras::toggleFollow(*view(), personModel_, [weak] {
    if (auto self = weak.lock()) self->setMessageView();
  });
}

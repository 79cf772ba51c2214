// The call status reports, the coin cut-off and the online-kind report.
#include "app/calls/VoipCallController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "platform/foundation/notification_center.h"

namespace {

// The report's "kind": a call started from a chat, or a random call.
constexpr int64_t kReportKindChat = 1;
constexpr int64_t kReportKindRandom = 2;
constexpr int64_t kOnlineKindRandom = 2;

}  // namespace

void VoipCallController::submitPhoneSatus(int status) {
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  call_reports::postStatusReport(fromID_, toID_, status, isRandom_ ? kReportKindRandom : kReportKindChat,
                                 [weak, status](const foundation::Value& reply) {
                                   if (auto self = weak.lock()) self->onReportAnswer(status, reply);
                                 });
}

// The answer to an end report ends nothing: the end report comes from ending the call, so
// ending again on a refusal would report and hang up without end.
void VoipCallController::onReportAnswer(int status, const foundation::Value& reply) {
  const int64_t result = replyResult(reply);
  if (auto chatId = call_reports::acceptedChatId(reply)) {
    if (!chatID_) chatID_ = std::move(chatId);
    if (status != kStatusSetUp) return;
    allSeconds_ = foundation::longLongValue(foundation::get(reply, "seconds"));
    if (isRandom_) return;
    if (allSeconds_ < 1) {
      foundation::NotificationCenter::defaultCenter().post(kNotificationShowAlertCoin);
      backFronts();
    } else if (personModel_ && personModel_->kind() == 1) {
      detailMachine();
      functionAreaView_->setHidden(false);
    } else {
      callPhone();
    }
    return;
  }
  if (result != 0 && status != kStatusEnded) hangupCall();
}

void VoipCallController::cutOffWhenPaidTimeIsUsed() {
  if (isRandom_ || !personModel_ || personModel_->chatCoin() == 0) return;
  const int64_t talked = int64_t{hhInt_} * 3600 + int64_t{mmInt_} * 60 + ssInt_;
  if (talked <= allSeconds_ * 60) return;
  hangupCall();
  foundation::NotificationCenter::defaultCenter().post(kNotificationShowAlertCoin);
}

void VoipCallController::reStartTimerPhone() {
  closeTimerPhone();
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  timerPhone_ = foundation::Timer::scheduled(kReportInterval, true, [weak](foundation::Timer&) {
    if (auto self = weak.lock()) self->upDatePhoneStatus();
  });
}

void VoipCallController::closeTimerPhone() { foundation::stopTimer(timerPhone_); }

void VoipCallController::userOnlineKind(int64_t kind) {
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  AppGeneral::sharedInstance()->userOnlineKind(kind, [weak, kind](const foundation::Value& reply, const auto&) {
    auto self = weak.lock();
    if (!self || kind != kOnlineKindRandom) return;
    if (replyResult(reply) == kResultSuccess) self->getRandomPerson();
  });
}

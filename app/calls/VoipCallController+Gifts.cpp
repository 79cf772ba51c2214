// Gifts to the partner, the partner's info view with its follow button, and the mirror of
// sent gifts for kind-1 partners.
#include "app/calls/CallExtras.h"
#include "app/calls/VoipCallController.h"
#include "app/shell/models/GiftItems.h"
#include "app/shell/views/ShowGiftView.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"

namespace {

// The one mirrored content of a call: a gift message.
constexpr int64_t kMirrorGiftType = 2;

}  // namespace

void VoipCallController::btnRightClicked() {
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  ShowGiftView::ShowGiftScroPage(0, [weak](const std::shared_ptr<GiftItems>& gift, int64_t count) {
    if (auto self = weak.lock()) self->giveGift(gift, count);
  });
}

void VoipCallController::giveGift(const std::shared_ptr<GiftItems>& gift, int64_t count) {
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  call_extras::sendGift(*view(), callerNo_, gift, count, [weak](const std::string& text) {
    if (auto self = weak.lock()) self->sendGiftMessage(text);
  });
}

// The message itself has gone to the partner; here the screen shows and mirrors it.
void VoipCallController::sendGiftMessage(const std::string& text) {
  setGiftView(text);
  upDateState(kMirrorGiftType, text);
}

// Centred between the info view and the function area.
void VoipCallController::setGiftView(const std::string& text) {
  if (!functionAreaView_) return;
  const double top = functionAreaView_->frame().origin.y;
  const double infoBottom = messageView_ ? messageView_->frame().maxY() : realTimeStatusLabel_->frame().maxY();
  giftCell_ = call_extras::showGiftRow(giftCell_, *view(), top - (top - infoBottom + call_extras::kGiftRowHeight) / 2,
                                       text);
}

void VoipCallController::upDateState(int64_t type, const std::optional<std::string>& content) {
  if (!personModel_ || personModel_->kind() != 1) return;
  foundation::Value parameters{
      {"receiver_id", callerNo_}, {"sender_id", UserModel::sharedInstance()->userID()}, {"type", type}};
  if (content) parameters["content"] = *content;
  NetWorkConnect::manager()->postDataWith(parameters, kChatReportPath, [](const auto&, const auto&) {});
}

void VoipCallController::setMessageView() {
  if (!personModel_) return;
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  messageView_ = call_extras::showInfo(messageView_, *view(), realTimeStatusLabel_->frame().maxY() + 10,
                                       *personModel_, !isRandom_, [weak](int) {
                                         if (auto self = weak.lock()) self->addFansuser();
                                       });
}

void VoipCallController::addFansuser() {
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  call_extras::toggleFollow(*view(), personModel_, [weak] {
    if (auto self = weak.lock()) self->setMessageView();
  });
}

void VoipCallController::removeMessageView() {
  if (messageView_) messageView_->removeFromSuperview();
  messageView_ = nullptr;
}

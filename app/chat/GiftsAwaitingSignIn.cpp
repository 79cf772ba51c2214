#include "app/chat/GiftsAwaitingSignIn.h"

#include <cstdint>
#include <utility>

#include "KRTiPhoneSDK/QVDevice.h"
#include "app/chat/DeviceChatHelper.h"
#include "app/shell/links/ChatNotifications.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"
#include "servicecore/source/qverrors.h"

std::shared_ptr<GiftsAwaitingSignIn> GiftsAwaitingSignIn::sharedInstance() {
  return foundation::Shared<GiftsAwaitingSignIn>::instance();
}

void GiftsAwaitingSignIn::didInit() {
  std::weak_ptr<GiftsAwaitingSignIn> weak = weakSelf<GiftsAwaitingSignIn>();
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, kNotificationConnected, [weak](const foundation::Notification& n) {
        // The answer of the sign-in under way comes through its own completion or the client's
        // delegate. A login being sent, one refused as another is pending and one a newer login
        // replaced say only that a sign-in is under way.
        const std::int64_t code = chatErrorOf(n.object).errorCode();
        if (code == kQVAnswerConnecting || code == kErrLoginPending || code == kErrCancelledByLogin) return;
        if (const auto gifts = weak.lock()) gifts->signInEnded();
      });
}

GiftsAwaitingSignIn::~GiftsAwaitingSignIn() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<QVMessage> GiftsAwaitingSignIn::hold(const std::string& text, const std::string& to,
                                                     const std::string& userData) {
  auto message = DeviceChatHelper::sharedInstance()->holdTextMessage(text, to, userData);
  held_.push_back(message);
  return message;
}

void GiftsAwaitingSignIn::showHeldIn(std::vector<std::shared_ptr<QVMessage>>& listed) const {
  for (auto& entry : listed) {
    for (const auto& message : held_) {
      if (entry && entry->messageId() == message->messageId()) entry = message;
    }
  }
}

void GiftsAwaitingSignIn::signInEnded() {
  waiting_ = false;
  const auto sender = DeviceChatHelper::sharedInstance();
  for (const auto& message : std::exchange(held_, {})) sender->sendHeldTextMessage(message);
}

/*
 * Fills a message for sending; `receiver` is tested and copied before the last statement moves it.
 */
#include "KRTiPhoneSDK/QVMessage.h"

#include <memory>
#include <string>
#include <utility>

void QVMessage::initWithReceiver(std::string receiver, std::shared_ptr<QVMessageBody> body) {
  isGroup_ = receiver.starts_with('g');
  to_ = receiver;
  isRead_ = true;
  messageBody_ = std::move(body);
  sessionId_ = std::move(receiver);
}

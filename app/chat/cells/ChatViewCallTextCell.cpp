/*
 * Adapts the text bubble to call records by overriding its text, event name and extra views.
 * Received rows also get the phone icon, placed in the space that the header's label offset and
 * extra width leave for it.
 */
#include "app/chat/cells/ChatViewCallTextCell.h"

#include <utility>

#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/cells/ChatCellEvents.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

ChatViewCallTextCell::ChatViewCallTextCell(bool isSender, std::string reuseIdentifier)
    : ChatViewTextCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewCallTextCell::didInit() {
  ChatViewTextCell::didInit();
  // Created on sent rows too, since imgPhone() dereferences it, but only received rows put it in
  // the bubble.
  imgPhone_ = foundation::make<ui::ImageView>();
  imgPhone_->setImage(ui::Image::named("missed_calls"));
  if (!isSender()) bubbleView().addSubview(imgPhone_);
}

ChatBubbleText ChatViewCallTextCell::shownText() {
  auto body = std::dynamic_pointer_cast<QVCallMessageBody>(displayMessage()->messageBody());
  // A body that is not a call record shows as an empty text.
  if (!body) return ChatBubbleText::ofCallText({});
  // The record keeps the friendlier wording from now on.
  body->setCallText(ChatBubbleText::replaceMissedCallWording(body->callText()));
  return ChatBubbleText::ofCallText(body->callText());
}

double ChatViewCallTextCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& body) {
  auto callBody = std::dynamic_pointer_cast<QVCallMessageBody>(body);
  return rowHeightOfText(callBody ? callBody->callText() : std::string());
}

const char* ChatViewCallTextCell::bubbleEventName() const { return kChatCallTextCellBubbleViewEvent; }

void ChatViewCallTextCell::placeExtras(double labelHeight) {
  if (isSender()) return;
  // Centres the 20-point icon on the label, then lowers it by 3: a label 30 high gives y = 5 + 3 =
  // 8. The icon ends at x 36, ahead of the label at 43.
  imgPhone_->setFrame({{16, (labelHeight - 20) * 0.5 + 3}, {20, 20}});
}

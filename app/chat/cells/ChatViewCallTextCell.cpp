#include "app/chat/cells/ChatViewCallTextCell.h"

#include <utility>

#include "app/chat/cells/ChatCellEvents.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

ChatViewCallTextCell::ChatViewCallTextCell(bool isSender, std::string reuseIdentifier)
    : ChatViewTextCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewCallTextCell::didInit() {
  ChatViewTextCell::didInit();
  imgPhone_ = foundation::make<ui::ImageView>();
  imgPhone_->setImage(ui::Image::named("missed_calls"));
}

double ChatViewCallTextCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 65; }

const char* ChatViewCallTextCell::bubbleEventName() const { return kChatCallTextCellBubbleViewEvent; }

std::string ChatViewCallTextCell::prepareShownText() { return {}; }

void ChatViewCallTextCell::placeExtras(double /*labelHeight*/) {}

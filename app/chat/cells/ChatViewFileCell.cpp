#include "app/chat/cells/ChatViewFileCell.h"

#include <utility>

#include "app/chat/cells/ChatCellEvents.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

ChatViewFileCell::ChatViewFileCell(bool isSender, std::string reuseIdentifier)
    : ChatViewCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewFileCell::didInit() {
  ChatViewCell::didInit();
  fileIcon_ = foundation::make<ui::ImageView>();
  fileNameLabel_ = foundation::make<ui::Label>();
}

void ChatViewFileCell::layoutSubviews() { ChatViewCell::layoutSubviews(); }

double ChatViewFileCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 65; }

void ChatViewFileCell::bubbleViewTapGesture(ui::GestureRecognizer& /*recognizer*/) {
  sendMessageEvent(kChatFileCellBubbleViewEvent);
}

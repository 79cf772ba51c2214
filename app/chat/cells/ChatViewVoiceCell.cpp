#include "app/chat/cells/ChatViewVoiceCell.h"

#include <utility>

#include "app/chat/cells/ChatCellEvents.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

ChatViewVoiceCell::ChatViewVoiceCell(bool isSender, std::string reuseIdentifier)
    : ChatViewCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewVoiceCell::didInit() {
  ChatViewCell::didInit();
  lengthLabel_ = foundation::make<ui::Label>();
  voicePlayImgView_ = foundation::make<ui::ImageView>();
}

void ChatViewVoiceCell::bubbleViewWithData(std::shared_ptr<QVMessage> message) {
  ChatViewCell::bubbleViewWithData(std::move(message));
}

void ChatViewVoiceCell::layoutSubviews() { ChatViewCell::layoutSubviews(); }

double ChatViewVoiceCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 65; }

double ChatViewVoiceCell::getWidthWithTime(int64_t /*seconds*/) { return 140; }

void ChatViewVoiceCell::bubbleViewTapGesture(ui::GestureRecognizer& /*recognizer*/) {
  sendMessageEvent(kChatVoiceCellBubbleViewEvent);
}

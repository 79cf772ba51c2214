#include "app/chat/cells/ChatViewImageCell.h"

#include <utility>

#include "app/chat/cells/ChatCellEvents.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

ChatViewImageCell::ChatViewImageCell(bool isSender, std::string reuseIdentifier)
    : ChatViewCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewImageCell::didInit() {
  ChatViewCell::didInit();
  displayImage_ = foundation::make<ui::ImageView>();
  gifFlagImage_ = foundation::make<ui::ImageView>();
  bubbleView().addSubview(displayImage_);
  displayImage_->addSubview(gifFlagImage_);
}

void ChatViewImageCell::layoutSubviews() { ChatViewCell::layoutSubviews(); }

double ChatViewImageCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 150; }

void ChatViewImageCell::getImageWithwidth(double /*width*/, double /*height*/) {}

void ChatViewImageCell::bubbleViewTapGesture(ui::GestureRecognizer& /*recognizer*/) {
  sendMessageEvent(kChatImageCellBubbleViewEvent);
}

void ChatViewImageCell::showImageSized(std::shared_ptr<ui::Image> /*shown*/, std::shared_ptr<ui::Image> /*sizing*/) {}

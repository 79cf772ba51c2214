#include "app/chat/cells/ChatViewVideoCell.h"

#include <utility>

#include "app/chat/cells/ChatCellEvents.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

ChatViewVideoCell::ChatViewVideoCell(bool isSender, std::string reuseIdentifier)
    : ChatViewCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewVideoCell::didInit() {
  ChatViewCell::didInit();
  displayImage_ = foundation::make<ui::ImageView>();
  playBtn_ = ui::Button::withType(ui::ButtonType::Custom);
  fileSizeLabel_ = foundation::make<ui::Label>();
}

void ChatViewVideoCell::layoutSubviews() { ChatViewCell::layoutSubviews(); }

double ChatViewVideoCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 150; }

std::shared_ptr<ui::Image> ChatViewVideoCell::getVideoImage(const std::string& /*videoPath*/) { return nullptr; }

void ChatViewVideoCell::playVideo(ui::Control& /*sender*/) { sendMessageEvent(kChatVideoCellBubbleViewEvent); }

void ChatViewVideoCell::bubbleViewTapGesture(ui::GestureRecognizer& /*recognizer*/) {}

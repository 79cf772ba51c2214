/*
 * Lays out the file bubble: icon and name label are created once at fixed places for the cell's
 * side, and each layout pass with a message sets the bubble's frame, fills in the name and leaves
 * the send state to the base class.
 */
#include "app/chat/cells/ChatViewFileCell.h"

#include <memory>
#include <utility>

#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/cells/ChatCellEvents.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace {
constexpr double kFileBubbleWidth = 210;
constexpr double kFileBubbleHeight = 45;
}  // namespace

ChatViewFileCell::ChatViewFileCell(bool isSender, std::string reuseIdentifier)
    : ChatViewCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewFileCell::didInit() {
  ChatViewCell::didInit();
  fileIcon_ = foundation::make<ui::ImageView>(ui::Rect{{isSender() ? 10.0 : 20.0, 10}, {26, 26}});
  fileIcon_->setImage(ui::Image::named("test.jpg"));
  bubbleView().addSubview(fileIcon_);
  fileNameLabel_ = foundation::make<ui::Label>(
      isSender() ? ui::Rect{{41, 5}, {159, 35}} : ui::Rect{{56, 5}, {149, 35}});
  fileNameLabel_->setFont(ui::Font::system(13));
  fileNameLabel_->setNumberOfLines(0);
  bubbleView().addSubview(fileNameLabel_);
}

void ChatViewFileCell::layoutSubviews() {
  ChatViewCell::layoutSubviews();
  const auto message = displayMessage();
  if (!message) return;
  const ui::Rect portrait = portraitImg().frame();
  ui::Rect bubble = bubbleView().frame();
  // Keeps 10 points between bubble and portrait on both sides: an own bubble starts 220 points
  // left of the portrait and is 210 wide. The y stays as it is, for updateMessageSendStatus() to
  // place.
  bubble.origin.x = isSender() ? portrait.x() - 220 : portrait.x() + portrait.width() + 10;
  bubble.size = {kFileBubbleWidth, kFileBubbleHeight};
  bubbleView().setFrame(bubble);
  auto body = std::dynamic_pointer_cast<QVFileMessageBody>(message->messageBody());
  // A body of another type gives an empty name, so a reused row doesn't keep the name of its
  // former message.
  fileNameLabel_->setText(body ? body->displayName() : std::string());
  updateMessageSendStatus(message->messageState());
}

double ChatViewFileCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 65; }

void ChatViewFileCell::bubbleViewTapGesture(ui::GestureRecognizer& /*recognizer*/) {
  sendMessageEvent(kChatFileCellBubbleViewEvent);
}

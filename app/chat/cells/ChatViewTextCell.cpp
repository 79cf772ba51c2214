#include "app/chat/cells/ChatViewTextCell.h"

#include <utility>

#include "app/chat/cells/ChatCellEvents.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/label.h"

ChatViewTextCell::ChatViewTextCell(bool isSender, std::string reuseIdentifier)
    : ChatViewCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewTextCell::didInit() {
  ChatViewCell::didInit();
  label_ = foundation::make<ui::Label>();
  bubbleView().addSubview(label_);
}

void ChatViewTextCell::layoutSubviews() { ChatViewCell::layoutSubviews(); }

double ChatViewTextCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 65; }

void ChatViewTextCell::bubbleViewTapGesture(ui::GestureRecognizer& /*recognizer*/) {
  sendMessageEvent(bubbleEventName());
}

int64_t ChatViewTextCell::characterIndexAtPoint(ui::Point /*point*/) const { return kCharacterNotFound; }

bool ChatViewTextCell::isIndex(int64_t index, foundation::text::Range range) {
  if (range.location == foundation::text::kNotFound || index < 0) return false;
  const auto at = static_cast<uint64_t>(index);
  return range.location < at && at < range.location + range.length;
}

void ChatViewTextCell::highlightLinksWithIndex(int64_t /*index*/) {}

const char* ChatViewTextCell::bubbleEventName() const { return kChatTextCellBubbleViewEvent; }

std::string ChatViewTextCell::prepareShownText() { return {}; }

void ChatViewTextCell::setShownText(ui::AttributedString /*shown*/, const std::string& /*linkSource*/) {}

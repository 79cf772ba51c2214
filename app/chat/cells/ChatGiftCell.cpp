/*
 * Sets up a gift row with kLayoutName as its reuse identifier, finds its card through the count
 * label and takes its time text from ChatViewCell.
 */
#include "app/chat/cells/ChatGiftCell.h"

#include "app/chat/cells/ChatViewCell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/nib.h"

ChatGiftCell::ChatGiftCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kLayoutName) {}

void ChatGiftCell::registerLayout() {}

std::shared_ptr<ChatGiftCell> ChatGiftCell::loadFromNib() { return foundation::make<ChatGiftCell>(); }

// The label is held weakly, so the result is null once it is gone; callers do not own the returned
// view.
ui::View* ChatGiftCell::cardView() const {
  auto count = labelCount_.lock();
  return count ? count->superview() : nullptr;
}

void ChatGiftCell::setGiftDetails(const std::string& /*giftText*/) {}

void ChatGiftCell::isShowTime(bool /*show*/, int64_t /*milliseconds*/) {}

std::string ChatGiftCell::getDateDisplayString(int64_t milliseconds) {
  return ChatViewCell::getDateDisplayString(milliseconds);
}

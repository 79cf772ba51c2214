#pragma once

#include <memory>
#include <string>

#include "app/chat/cells/ChatViewTextCell.h"

// The bubble of a call record: the record's text and, on received records, the missed-call
// icon before it.
class ChatViewCallTextCell : public ChatViewTextCell {
  FOUNDATION_CLASS(ChatViewCallTextCell)

 public:
  ChatViewCallTextCell(bool isSender, std::string reuseIdentifier);
  void didInit() override;

  ui::ImageView& imgPhone() { return *imgPhone_; }
  static double getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& body);

 protected:
  const char* bubbleEventName() const override;
  ChatBubbleText shownText() override;
  double receivedLabelX() const override { return 43; }
  double receivedExtraWidth() const override { return 29; }
  void placeExtras(double labelHeight) override;

 private:
  std::shared_ptr<ui::ImageView> imgPhone_;
};

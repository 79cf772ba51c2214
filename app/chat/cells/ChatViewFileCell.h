#pragma once

#include <memory>
#include <string>

#include "app/chat/cells/ChatViewCell.h"

// The bubble of a file, and of every message kind without a bubble of its own.
class ChatViewFileCell : public ChatViewCell {
  FOUNDATION_CLASS(ChatViewFileCell)

 public:
  ChatViewFileCell(bool isSender, std::string reuseIdentifier);
  void didInit() override;

  ui::Label& fileNameLabel() { return *fileNameLabel_; }

  void layoutSubviews() override;
  static double getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& body);
  void bubbleViewTapGesture(ui::GestureRecognizer& recognizer) override;

 private:
  std::shared_ptr<ui::ImageView> fileIcon_;
  std::shared_ptr<ui::Label> fileNameLabel_;
};

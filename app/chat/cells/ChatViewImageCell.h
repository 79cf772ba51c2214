#pragma once

#include <memory>
#include <string>

#include "app/chat/cells/ChatViewCell.h"

// The bubble of a picture message, 90 to 220 points wide, with the GIF flag on GIF files. A
// received read-once picture never shows in the bubble and opens only once.
class ChatViewImageCell : public ChatViewCell {
  FOUNDATION_CLASS(ChatViewImageCell)

 public:
  ChatViewImageCell(bool isSender, std::string reuseIdentifier);
  void didInit() override;

  ui::ImageView& displayImage() { return *displayImage_; }
  ui::ImageView& gifFlagImage() { return *gifFlagImage_; }

  void layoutSubviews() override;
  static double getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& body);
  // Sizes picture and bubble for a picture of width x height.
  void getImageWithwidth(double width, double height);
  void bubbleViewTapGesture(ui::GestureRecognizer& recognizer) override;

 private:
  void showImageSized(std::shared_ptr<ui::Image> shown, std::shared_ptr<ui::Image> sizing);

  std::shared_ptr<ui::ImageView> displayImage_;
  std::shared_ptr<ui::ImageView> gifFlagImage_;
};

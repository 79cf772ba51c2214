#pragma once

#include <memory>
#include <string>

#include "app/chat/cells/ChatViewCell.h"

namespace ui {
class Image;
}  // namespace ui

// The bubble of a video: its thumbnail with a play button and, on received videos, the size.
class ChatViewVideoCell : public ChatViewCell {
  FOUNDATION_CLASS(ChatViewVideoCell)

 public:
  ChatViewVideoCell(bool isSender, std::string reuseIdentifier);
  void didInit() override;

  ui::ImageView& displayImage() { return *displayImage_; }
  ui::Button& playBtn() { return *playBtn_; }
  ui::Label& fileSizeLabel() { return *fileSizeLabel_; }

  void layoutSubviews() override;
  static double getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& body);
  // The thumbnail of a video file: the ".jpg" beside it, else a frame taken now and stored
  // there; null when none can be had.
  static std::shared_ptr<ui::Image> getVideoImage(const std::string& videoPath);
  void playVideo(ui::Control& sender);
  // Taps on the bubble outside the play button do nothing.
  void bubbleViewTapGesture(ui::GestureRecognizer& recognizer) override;

 private:
  std::shared_ptr<ui::ImageView> displayImage_;
  std::shared_ptr<ui::Button> playBtn_;
  std::shared_ptr<ui::Label> fileSizeLabel_;
};

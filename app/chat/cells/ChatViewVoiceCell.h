#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/chat/cells/ChatViewCell.h"

// The bubble of a voice clip: 80 to 200 points wide by the clip's length (140 while the clip is
// not on the device, when a received bubble blinks), the length beside it and the play
// picture, animated while the clip plays.
class ChatViewVoiceCell : public ChatViewCell {
  FOUNDATION_CLASS(ChatViewVoiceCell)

 public:
  ChatViewVoiceCell(bool isSender, std::string reuseIdentifier);
  void didInit() override;

  ui::Label& lengthLabel() { return *lengthLabel_; }
  ui::ImageView& voicePlayImgView() { return *voicePlayImgView_; }
  // Received cells only (null in own cells): the bubble background, blinking while downloading.
  ui::ImageView* downloadingImg() { return downloadingImg_.get(); }

  void bubbleViewWithData(std::shared_ptr<QVMessage> message) override;
  void layoutSubviews() override;
  static double getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& body);
  static double getWidthWithTime(int64_t seconds);
  void bubbleViewTapGesture(ui::GestureRecognizer& recognizer) override;

 private:
  std::shared_ptr<ui::Label> lengthLabel_;
  std::shared_ptr<ui::ImageView> voicePlayImgView_;
  std::shared_ptr<ui::ImageView> downloadingImg_;
};

/*
 * Draws one voice-message row and derives its layout from the clip file. didInit builds the length
 * label and the play picture, and in received cells also finds the bubble background that is to
 * blink. bubbleViewWithData then starts or stops the play animation from the message's playing
 * flag. Each layout pass works out the length from the file size, passes it to getWidthWithTime
 * for the bubble width and places the label beside the bubble. A tap is only reported as an event,
 * so whoever handles it decides about playback.
 */
#include "app/chat/cells/ChatViewVoiceCell.h"

#include <memory>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/cells/ChatCellEvents.h"
#include "app/chat/cells/ChatCellImages.h"
#include "app/chat/cells/ChatCellMedia.h"
#include "app/chat/cells/QVMessage+Flags.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace {

// Bytes of a recorded clip per second of speech.
constexpr int64_t kVoiceBytesPerSecond = 650;
constexpr double kVoiceBubbleHeight = 45;

// Names without an image are skipped, so the result holds no null frames but can be shorter than
// the list.
std::vector<std::shared_ptr<ui::Image>> voiceImagesNamed(const std::vector<const char*>& names) {
  std::vector<std::shared_ptr<ui::Image>> images;
  for (const char* name : names) {
    if (auto image = ui::Image::named(name)) images.push_back(std::move(image));
  }
  return images;
}

}  // namespace

ChatViewVoiceCell::ChatViewVoiceCell(bool isSender, std::string reuseIdentifier)
    : ChatViewCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewVoiceCell::didInit() {
  ChatViewCell::didInit();
  lengthLabel_ = foundation::make<ui::Label>();
  lengthLabel_->setFont(ui::Font::system(13));
  lengthLabel_->setTextColor(ui::Color::gray());
  lengthLabel_->setBackgroundColor(ui::Color::clear());
  // The label stands on the bubble's inner side, left of an own bubble and right of a received
  // one, so this alignment keeps the text against the bubble.
  lengthLabel_->setTextAlignment(isSender() ? ui::TextAlignment::Right : ui::TextAlignment::Left);
  contentView().addSubview(lengthLabel_);

  voicePlayImgView_ = foundation::make<ui::ImageView>(ui::Rect{{0, 8}, {26, 29}});
  if (isSender()) {
    voicePlayImgView_->setImage(ui::Image::named("playback_right_icon_01"));
    voicePlayImgView_->setAnimationImages(voiceImagesNamed({"playback_right_icon_02", "playback_right_icon_03",
                                                            "playback_right_icon_02", "playback_right_icon_01"}));
  } else {
    voicePlayImgView_->setImage(ui::Image::named("playback_left_icon_01"));
    voicePlayImgView_->setAnimationImages(voiceImagesNamed({"playback_left_icon_02", "playback_left_icon_03",
                                                            "playback_left_icon_02", "playback_left_icon_01"}));
    // The received bubble itself blinks while its clip is still on the way.
    downloadingImg_ = std::dynamic_pointer_cast<ui::ImageView>(bubbleView().viewWithTag(kBubbleBackgroundTag));
    // The cast gives null when the tagged view is missing or is no image view; the cell then works
    // without blinking.
    if (downloadingImg_) {
      std::vector<std::shared_ptr<ui::Image>> frames;
      for (const char* name : {"chat_receiver_bg_on", "chat_receiver_bg"}) {
        if (auto image = ChatCellImages::bubbleBackground(name)) frames.push_back(std::move(image));
      }
      downloadingImg_->setAnimationImages(std::move(frames));
      downloadingImg_->setAnimationDuration(1);
    }
  }
  // One second covers the whole cycle of up to four frames, not each frame.
  voicePlayImgView_->setAnimationDuration(1);
  bubbleView().addSubview(voicePlayImgView_);
}

void ChatViewVoiceCell::bubbleViewWithData(std::shared_ptr<QVMessage> message) {
  ChatViewCell::bubbleViewWithData(std::move(message));
  // Both branches are needed because cells are reused: without the stop, a row could go on
  // animating for the message it showed before.
  if (displayMessage() && QVMessageFlags::voicePlayingFlag(*displayMessage())) {
    voicePlayImgView_->startAnimating();
  } else {
    voicePlayImgView_->stopAnimating();
  }
}

void ChatViewVoiceCell::layoutSubviews() {
  ChatViewCell::layoutSubviews();
  const auto message = displayMessage();
  if (!message) return;
  auto body = std::dynamic_pointer_cast<QVVoiceMessageBody>(message->messageBody());
  int64_t duration = 0;
  const bool onDevice = ChatCellMedia::isOnDevice(*message);
  // Whole seconds only, as the integer division drops the rest: 6500 bytes give 10, 7000 bytes
  // also give 10. A clip that is not on the device keeps 0.
  if (onDevice && body) {
    duration = static_cast<int64_t>(foundation::files::size(body->localPath())) / kVoiceBytesPerSecond;
  }
  // Layout also writes to the message: its body gets the length just computed, or 0 while the clip
  // is not on the device.
  if (body) body->setDuration(duration);
  lengthLabel_->setHidden(!onDevice);
  if (onDevice) lengthLabel_->setText(foundation::format("%d″", static_cast<int>(duration)));

  const double width = getWidthWithTime(duration);
  const ui::Rect portrait = portraitImg().frame();
  ui::Rect bubble = bubbleView().frame();
  if (isSender()) {
    // An own bubble grows leftwards, its right edge staying 10 points from the portrait. With the
    // portrait at x 270, a 10-second clip is 152 wide and starts at 108.
    bubble = {{portrait.x() - width - 10, bubble.y()}, {width, kVoiceBubbleHeight}};
    bubbleView().setFrame(bubble);
    voicePlayImgView_->setFrame({{width - 46, 8}, {26, 29}});
    lengthLabel_->setFrame({{bubble.x() - 30, bubble.y() + 15}, {30, 15}});
  } else {
    bubble = {{portrait.x() + portrait.width() + 10, bubble.y()}, {width, kVoiceBubbleHeight}};
    bubbleView().setFrame(bubble);
    voicePlayImgView_->setFrame({{20, 8}, {26, 29}});
    lengthLabel_->setFrame({{bubble.maxX() + 3, bubble.y() + 15}, {30, 15}});
    // The label was hidden above exactly when the clip is not on the device, so its state serves
    // here as the download state: no play picture, and a blinking bubble.
    voicePlayImgView_->setHidden(lengthLabel_->isHidden());
    if (downloadingImg_) {
      if (lengthLabel_->isHidden()) {
        downloadingImg_->startAnimating();
      } else {
        downloadingImg_->stopAnimating();
      }
    }
  }
  updateMessageSendStatus(message->messageState());
  // The label's y is taken again from the bubble's frame as it stands after the status update,
  // which keeps the 15-point offset.
  ui::Rect label = lengthLabel_->frame();
  label.origin.y = bubbleView().frame().y() + 15;
  lengthLabel_->setFrame(label);
  lengthLabel_->setBackgroundColor(ui::Color::clear());
}

double ChatViewVoiceCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 65; }

// Grows by 9 points a second up to 9 seconds, then by 9 points per full ten seconds. So 5 seconds
// give 107, 9 give 143, 10 to 19 give 152, 50 to 59 give 188, and from 60 on it is 200. Zero or
// less gives the 140 used for a clip not on the device.
double ChatViewVoiceCell::getWidthWithTime(int64_t seconds) {
  if (seconds <= 0) return 140;
  if (seconds <= 2) return 80;
  if (seconds < 10) return 80 + 9 * static_cast<double>(seconds - 2);
  if (seconds < 60) return 80 + 9 * static_cast<double>(seconds / 10 + 7);
  return 200;
}

void ChatViewVoiceCell::bubbleViewTapGesture(ui::GestureRecognizer& /*recognizer*/) {
  sendMessageEvent(kChatVoiceCellBubbleViewEvent);
}

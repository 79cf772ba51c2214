#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVMessage.h"
#include "platform/ui/table_view_cell.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class Control;
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace ui

// A row of the chat screen that shows one message in a bubble: the portrait at the outer edge,
// the bubble beside it, the time strip above when the row opens a time group, the sender's
// name in group chats and, on own messages, the sending spinner or the retry button. A cell
// keeps its side (own or received) and its kind for life; kinds derive from it and fill the
// bubble in their layout pass, which ends with updateMessageSendStatus().
// Create with foundation::make<Kind>(isSender, reuseIdentifier). Main thread only.
class ChatViewCell : public ui::TableViewCell {
  FOUNDATION_CLASS(ChatViewCell)

 public:
  static constexpr int kBubbleBackgroundTag = 1000;
  static constexpr double kPortraitSize = 40;
  static constexpr double kTimeStripHeight = 30;
  static constexpr double kNameLineHeight = 15;

  ChatViewCell(bool isSender, std::string reuseIdentifier);
  // Builds the elements of the cell's side.
  void didInit() override;

  bool isSender() const { return isSender_; }
  ui::ImageView& portraitImg() { return *portraitImg_; }
  // Received cells only (null in own cells): the sender-name line of group chats.
  ui::Label* fromId() { return fromId_.get(); }
  ui::View& bubbleView() { return *bubbleView_; }
  ui::ImageView& bubleimg() { return *bubleimg_; }
  // Own cells only (null in received cells).
  ui::View* sendStatusView() { return sendStatusView_.get(); }
  ui::ActivityIndicatorView* activityView() { return activityView_.get(); }
  ui::Button* retryBtn() { return retryBtn_.get(); }
  ui::Label& timeLabel() { return *timeLabel_; }
  const std::shared_ptr<QVMessage>& displayMessage() const { return displayMessage_; }

  // Hands the cell a message; the next layout pass shows it.
  virtual void bubbleViewWithData(std::shared_ptr<QVMessage> message);
  // Places portrait and bubble vertically, fills the time strip and the name line, shows the
  // send state (own cells) or the sender's portrait (received cells).
  void updateMessageSendStatus(int64_t state);
  // The time strip's text for a time in milliseconds since 1970, against today.
  static std::string getDateDisplayString(int64_t milliseconds);
  // The height of a kind's part of the row; the base kind has none.
  static double getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& body);

  bool canBecomeFirstResponder() const override { return true; }

  // Tap handlers; a kind replaces the bubble tap.
  virtual void bubbleViewTapGesture(ui::GestureRecognizer& recognizer);
  void portraitImgTapGesture(ui::GestureRecognizer& recognizer);
  void resendBtnTap(ui::Control& sender);

 protected:
  // Sends a named event up the chain carrying the shown message.
  void sendMessageEvent(const char* name);

 private:
  bool isSender_;
  std::shared_ptr<ui::ImageView> portraitImg_;
  std::shared_ptr<ui::Label> fromId_;
  std::shared_ptr<ui::View> bubbleView_;
  std::shared_ptr<ui::ImageView> bubleimg_;
  std::shared_ptr<ui::View> sendStatusView_;
  std::shared_ptr<ui::ActivityIndicatorView> activityView_;
  std::shared_ptr<ui::Button> retryBtn_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<QVMessage> displayMessage_;
};

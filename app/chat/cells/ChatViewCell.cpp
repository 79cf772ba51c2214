/*
 * Common frame of the chat rows: portrait, bubble, time strip, sender name, and send status with
 * retry. didInit builds the views for one side, bubbleViewWithData stores the message, and
 * updateMessageSendStatus then positions and fills everything around the bubble from that message
 * and the given state. Taps leave as named events through ResponderCustom, carrying the message
 * or, for a resend, the row.
 */
#include "app/chat/cells/ChatViewCell.h"

#include <utility>

#include "app/chat/DemoGlobalClass.h"
#include "app/chat/cells/ChatCellEvents.h"
#include "app/chat/cells/ChatCellImages.h"
#include "app/chat/cells/QVMessage+Flags.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/categories/Responder+Custom.h"
#include "platform/foundation/value.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

ChatViewCell::ChatViewCell(bool isSender, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)), isSender_(isSender) {}

void ChatViewCell::didInit() {
  ui::TableViewCell::didInit();
  const double width = ui::Screen::main().bounds().size.width;
  setBackgroundColor(ui::Color::clear());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto frame = this->frame();
  setFrame({{0, 0}, {width, frame.size.height}});

  portraitImg_ = foundation::make<ui::ImageView>();
  portraitImg_->setContentMode(ui::ContentMode::ScaleAspectFit);
  bubbleView_ = foundation::make<ui::View>();
  bubleimg_ = foundation::make<ui::ImageView>();
  // The side is fixed at construction and decides which views exist: the status view, spinner and
  // retry button on sent rows only, fromId_ on received rows only. Code using them must check the
  // side or the pointer first.
  if (isSender_) {
    portraitImg_->setFrame({{width - 50, 10}, {kPortraitSize, kPortraitSize}});
    // Any value other than 2 gets the male picture.
    const bool female = DemoGlobalClass::sharedInstance()->sex() == 2;
    portraitImg_->setImage(ui::Image::named(female ? "female_default_head_img" : "male_default_head_img"));
    // A starting frame only; updateMessageSendStatus later changes just its y, so x and size have
    // to be set elsewhere.
    bubbleView_->setFrame({{0, 10}, {40, 40}});
    bubleimg_->setImage(ChatCellImages::bubbleBackground("chat_sender_bg"));

    sendStatusView_ = foundation::make<ui::View>(ui::Rect{{bubbleView_->frame().origin.x - 25, 10}, {20, 20}});
    sendStatusView_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin |
                                         ui::Autoresizing::FlexibleBottomMargin);
    sendStatusView_->setBackgroundColor(ui::Color::clear());
    activityView_ = foundation::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    sendStatusView_->addSubview(activityView_);
    retryBtn_ = ui::Button::withType(ui::ButtonType::Custom);
    retryBtn_->setFrame({{0, 0}, {28, 28}});
    retryBtn_->setImage(ui::Image::named("messageSendFailed"));
    retryBtn_->setHidden(true);
    // Weak, as are the tap targets below: the row owns these views, and a strong target would keep
    // the row alive through its own children.
    retryBtn_->addTarget(weakSelf<ChatViewCell>(), &ChatViewCell::resendBtnTap, ui::ControlEvent::TouchUpInside);
    sendStatusView_->addSubview(retryBtn_);
    contentView().addSubview(sendStatusView_);
  } else {
    portraitImg_->setFrame({{10, 10}, {kPortraitSize, kPortraitSize}});
    fromId_ = foundation::make<ui::Label>(ui::Rect{{60, 10}, {220, kNameLineHeight}});
    fromId_->setFont(ui::Font::system(11));
    fromId_->setTextColor(ui::Color::gray());
    fromId_->setBackgroundColor(ui::Color::clear());
    contentView().addSubview(fromId_);
    bubbleView_->setFrame({{60, 10}, {40, 40}});
    bubleimg_->setImage(ChatCellImages::bubbleBackground("chat_receiver_bg"));
  }
  contentView().addSubview(portraitImg_);
  contentView().addSubview(bubbleView_);

  bubleimg_->setFrame(bubbleView_->bounds());
  bubleimg_->setTag(kBubbleBackgroundTag);
  // Lets the background follow the bubble whenever it is resized. It is also the bubble's first
  // subview, so content added later is drawn over it.
  bubleimg_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  bubbleView_->addSubview(bubleimg_);

  auto bubbleTap = foundation::make<ui::TapGestureRecognizer>();
  bubbleTap->addTarget(weakSelf<ChatViewCell>(), &ChatViewCell::bubbleViewTapGesture);
  bubbleView_->addGestureRecognizer(bubbleTap);
  auto portraitTap = foundation::make<ui::TapGestureRecognizer>();
  portraitTap->addTarget(weakSelf<ChatViewCell>(), &ChatViewCell::portraitImgTapGesture);
  // Image views take no touches by default, so the portrait's tap depends on this.
  portraitImg_->setUserInteractionEnabled(true);
  portraitImg_->addGestureRecognizer(portraitTap);

  timeLabel_ = foundation::make<ui::Label>(ui::Rect{{0, 0}, {width, kTimeStripHeight}});
  timeLabel_->setTextAlignment(ui::TextAlignment::Center);
  timeLabel_->setFont(ui::Font::system(11));
  timeLabel_->setTextColor(ui::Color::white());
  timeLabel_->setBackgroundColor(ui::Color::clear());
  timeLabel_->setHidden(true);
  contentView().addSubview(timeLabel_);
}

// Only stores the message and asks for a layout. Time, name, portrait and send status stay as they
// were until updateMessageSendStatus runs.
void ChatViewCell::bubbleViewWithData(std::shared_ptr<QVMessage> message) {
  displayMessage_ = std::move(message);
  setNeedsLayout();
}

// Does nothing until a message is stored. The send status follows the `state` argument, not the
// message's own state. Call it after the bubble has its final size and x, because the status view
// is placed from the bubble's frame.
void ChatViewCell::updateMessageSendStatus(int64_t state) {
  if (!displayMessage_) return;
  const QVMessage& message = *displayMessage_;
  // The y shared by portrait and name: 10 from the row's top, or 10 below the time strip when that
  // is shown.
  double top = 10;
  const bool showTime = QVMessageFlags::showTimeFlag(message);
  timeLabel_->setHidden(!showTime);
  if (showTime) {
    timeLabel_->setText(getDateDisplayString(foundation::longLongValue(foundation::Value(message.timestamp()))));
    top = kTimeStripHeight + 10;
  }

  double nameShift = 0;
  // Null on sent rows, which therefore never shift their bubble. In a received group message the
  // name takes the line at `top` and the bubble moves down by kNameLineHeight, while the portrait
  // stays level with the name.
  if (fromId_) {
    fromId_->setHidden(!message.isGroup());
    if (message.isGroup()) {
      fromId_->setText(DemoGlobalClass::sharedInstance()->getOtherNameWithPhone(message.from()));
      fromId_->setFrame({{60, top}, {220, kNameLineHeight}});
      nameShift = kNameLineHeight;
    }
  }

  auto portrait = portraitImg_->frame();
  portraitImg_->setFrame({{portrait.origin.x, top}, portrait.size});
  auto bubble = bubbleView_->frame();
  bubble.origin.y = top + nameShift;
  bubbleView_->setFrame(bubble);

  if (isSender_) {
    const bool sending = state == kQVMessageStateSending;
    const bool failed = state == kQVMessageStateFailed;
    if (sending || failed) {
      sendStatusView_->setHidden(false);
      // The view ends at the bubble's left edge, centred on its height: a bubble at x 200, y 10
      // and 40 high puts it at x 170, y 10 + 20 - 14 = 16, so its middle is at 30 like the
      // bubble's.
      sendStatusView_->setFrame({{bubble.origin.x - 30, bubble.origin.y + bubble.size.height * 0.5 - 14}, {30, 28}});
    } else {
      sendStatusView_->setHidden(true);
    }
    // Both branches set everything, so a reused row drops the spinner or retry button of its
    // previous message.
    if (sending) {
      activityView_->startAnimating();
      activityView_->setHidden(false);
    } else {
      activityView_->stopAnimating();
      activityView_->setHidden(true);
    }
    retryBtn_->setHidden(!failed);
    // The status view was added before the bubble and would otherwise lie beneath it.
    contentView().bringSubviewToFront(sendStatusView_.get());
    return;
  }
  // A one-to-one chat keeps the portrait the screen set; a group shows each sender's own.
  if (!message.isGroup() && portraitImg_->image()) return;
  // Reached in a group on every update, since a reused row may still show another sender, and in a
  // one-to-one chat only while the portrait is empty.
  portraitImg_->setImage(ui::Image::named(DemoGlobalClass::sharedInstance()->getOtherImageWithPhone(message.from())));
}

std::string ChatViewCell::getDateDisplayString(int64_t milliseconds) {
  return AppGeneral::messageTimeText(milliseconds);
}

// The base measures nothing and answers 0; ChatViewCallTextCell, for one, has its own version.
double ChatViewCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 0; }

void ChatViewCell::bubbleViewTapGesture(ui::GestureRecognizer& /*recognizer*/) {
  sendMessageEvent(kChatCellBubbleViewEvent);
}

void ChatViewCell::portraitImgTapGesture(ui::GestureRecognizer& /*recognizer*/) {
  sendMessageEvent(kChatCellPortraitEvent);
}

// Unlike the two taps above, this event carries the row itself and no message entry.
void ChatViewCell::resendBtnTap(ui::Control& /*sender*/) {
  ResponderCustom::dispatchCustomEventWithObjects(*this, kChatCellResendEvent, {{kChatCellTableCellKey, self()}});
}

// The message entry is left out while no message is stored, so a receiver has to allow for the key
// being absent.
void ChatViewCell::sendMessageEvent(const char* name) {
  CustomEventObjects objects;
  if (displayMessage_) objects[kChatCellMessageKey] = displayMessage_;
  ResponderCustom::dispatchCustomEventWithObjects(*this, name, objects);
}

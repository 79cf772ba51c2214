/*
 * Builds a text line over a round button and passes taps on to the holder. The parts exist only
 * after didInit, so the update methods must not be called earlier.
 */
#include "app/calls/MessgeView.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"

MessgeView::MessgeView(ui::Rect frame, Clicked clicked) : ui::View(frame), clicked_(std::move(clicked)) {}

void MessgeView::didInit() {
  ui::View::didInit();
  const double width = frame().size.width;
  labelMessage_ = foundation::make<ui::Label>(ui::Rect{0, 0, width, kLabelHeight});
  labelMessage_->setTextAlignment(ui::TextAlignment::Center);
  labelMessage_->setTextColor(ui::Color::white());
  labelMessage_->setFont(ui::Font::system(kLabelFontSize));
  addSubview(labelMessage_);
  button_ = foundation::make<ui::Button>();
  // Centred under the label: at width 200, x is (200 - 60) / 2 = 70 and y is 30, which makes the
  // content 90 high.
  button_->setFrame({(width - kButtonSide) / 2, kLabelHeight, kButtonSide, kButtonSide});
  button_->setImage(ui::Image::named("agree_no"), ui::ControlState::Normal);
  button_->addTarget(weakSelf<MessgeView>(), &MessgeView::buttonClicked, ui::ControlEvent::TouchUpInside);
  addSubview(button_);
}

void MessgeView::upDateLabelMessage(const std::string& text) { labelMessage_->setText(text); }

void MessgeView::refreashButtonimgName(const std::string& name) {
  button_->setImage(ui::Image::named(name), ui::ControlState::Normal);
}

void MessgeView::buttonClicked(ui::Button& sender) {
  // The tag is read at the tap, so the holder can change it at any time through button().
  if (clicked_) clicked_(sender.tag());
}

/*
 * Builds a fixed vertical stack in didInit: the picture, the message, then the optional button,
 * with the message and the button each placed from the bottom edge of the part above. The
 * constructor only stores its arguments, so the accessors return null until didInit has run. A tap
 * goes through onBottomClicked to the stored block, which may be set or replaced at any time
 * before the tap.
 */
#include "app/shell/views/DefaultView.h"

#include "platform/ui/image_view.h"

namespace {

constexpr double kMessageFontSize = 14;
constexpr double kButtonWidth = 100;
constexpr double kButtonHeight = 40;

}  // namespace

DefaultView::DefaultView(ui::Rect frame, std::string imgName, std::string message, std::string buttomImg)
    : ui::View(frame), imgName_(std::move(imgName)), message_(std::move(message)), buttomImg_(std::move(buttomImg)) {}

void DefaultView::didInit() {
  ui::View::didInit();
  const double width = bounds().width();
  // A name that yields no picture gives a zero size: the image view shrinks to a point at y 20 and
  // the message starts at y 30.
  auto picture = ui::Image::named(imgName_);
  const ui::Size size = picture ? picture->size() : ui::Size{};
  auto imageView = foundation::make<ui::ImageView>(ui::Rect{(width - size.width) / 2, 20, size.width, size.height});
  imageView->setImage(std::move(picture));
  addSubview(imageView);

  const double lineHeight = ui::Font::system(kMessageFontSize).lineHeight();
  labelMessage_ = labelWithFrame({0, imageView->frame().maxY() + 10, width, lineHeight}, message_, ui::Color::hex("b6b6b6"));
  addSubview(labelMessage_);

  if (buttomImg_.empty()) return;
  buttonBottom_ = foundation::make<ui::Button>(
      ui::Rect{(width - kButtonWidth) / 2, labelMessage_->frame().maxY() + 20, kButtonWidth, kButtonHeight});
  buttonBottom_->setImage(ui::Image::named(buttomImg_));
  // The view owns the button, so the target is passed weakly; a strong one would tie the two in a
  // cycle.
  buttonBottom_->addTarget(weakSelf<DefaultView>(), &DefaultView::onBottomClicked, ui::ControlEvent::TouchUpInside);
  addSubview(buttonBottom_);
}

std::shared_ptr<ui::Label> DefaultView::labelWithFrame(ui::Rect frame, const std::string& text, ui::Color color) {
  auto label = foundation::make<ui::Label>(frame);
  label->setText(text);
  label->setTextColor(color);
  label->setFont(ui::Font::system(kMessageFontSize));
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

void DefaultView::onBottomClicked() {
  // The block is optional, and calling an empty std::function would throw.
  if (clicked_) clicked_();
}

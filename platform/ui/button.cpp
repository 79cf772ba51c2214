#include "platform/ui/button.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace ui {
namespace {

constexpr double kDefaultFontSize = 15;
const Color kSystemTint = Color::rgb(0, 122, 255);

// Where a run of `total` width starts inside `area` for the alignment.
double runStart(ContentHorizontalAlignment alignment, const Rect& area, double total) {
  switch (alignment) {
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill:
      return area.minX();
    case ContentHorizontalAlignment::Right:
      return area.maxX() - total;
    case ContentHorizontalAlignment::Center:
      break;
  }
  return area.minX() + (area.width() - total) / 2;
}

double verticalStart(ContentVerticalAlignment alignment, const Rect& area, double height) {
  switch (alignment) {
    case ContentVerticalAlignment::Top:
    case ContentVerticalAlignment::Fill:
      return area.minY();
    case ContentVerticalAlignment::Bottom:
      return area.maxY() - height;
    case ContentVerticalAlignment::Center:
      break;
  }
  return area.minY() + (area.height() - height) / 2;
}

}  // namespace

Button::Button(Rect frame, ButtonType type)
    : Control(frame),
      type_(type),
      titleLabel_(foundation::make<Label>()),
      imageView_(foundation::make<ImageView>()) {
  titleLabel_->setFont(Font::system(kDefaultFontSize));
  titleLabel_->setHidden(true);
  imageView_->setHidden(true);
  // Sized to the image, or to what it is shrunk to, which the picture then fills.
  imageView_->setContentMode(ContentMode::ScaleAspectFit);
}

void Button::didInit() {
  Control::didInit();
  addSubview(imageView_);
  addSubview(titleLabel_);
}

template <class T>
std::optional<T> Button::lookUp(const std::map<unsigned, T>& values, ControlState state) {
  if (auto found = values.find(static_cast<unsigned>(state)); found != values.end()) return found->second;
  if (auto found = values.find(0); found != values.end()) return found->second;
  return std::nullopt;
}

void Button::contentChanged() {
  syncContent();
  setNeedsLayout();
  setNeedsDisplay();
  if (View* parent = superview()) parent->setNeedsLayout();
}

void Button::setTitle(std::string title, ControlState state) {
  titles_[static_cast<unsigned>(state)] = std::move(title);
  contentChanged();
}

std::string Button::title(ControlState state) const { return lookUp(titles_, state).value_or(std::string()); }

void Button::setTitleColor(Color color, ControlState state) {
  titleColors_[static_cast<unsigned>(state)] = color;
  contentChanged();
}

Color Button::titleColor(ControlState state) const {
  return lookUp(titleColors_, state).value_or(type_ == ButtonType::System ? kSystemTint : Color::white());
}

void Button::setImage(std::shared_ptr<Image> image, ControlState state) {
  images_[static_cast<unsigned>(state)] = std::move(image);
  contentChanged();
}

std::shared_ptr<Image> Button::image(ControlState state) const { return lookUp(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState state) {
  backgroundImages_[static_cast<unsigned>(state)] = std::move(image);
  contentChanged();
}

std::shared_ptr<Image> Button::backgroundImage(ControlState state) const {
  return lookUp(backgroundImages_, state).value_or(nullptr);
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
  contentInsets_ = insets;
  setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
  titleInsets_ = insets;
  setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
  imageInsets_ = insets;
  setNeedsLayout();
}

void Button::stateDidChange() { contentChanged(); }

void Button::syncContent() {
  const auto image = currentImage();
  imageView_->setImage(image);
  imageView_->setHidden(!image);
  const std::string title = currentTitle();
  if (titleLabel_->text() != title) titleLabel_->setText(title);
  titleLabel_->setTextColor(currentTitleColor());
  titleLabel_->setHidden(title.empty());
}

Size Button::titleSize() const {
  const std::string current = currentTitle();
  if (current.empty()) return {};
  const Size size = TextMetrics::size(current, titleLabel_->font(), {std::numeric_limits<double>::infinity(), 0});
  return {std::ceil(size.width), std::ceil(size.height)};
}

void Button::layoutSubviews() {
  const Rect content = bounds().inset(contentInsets_);
  syncContent();
  const auto image = currentImage();
  const Rect imageArea = content.inset(imageInsets_);
  // As on the phone, an image larger than the area its insets leave is shrunk into that area,
  // keeping its proportions; a smaller one keeps its size.
  Size imageSize = image ? image->size() : Size{};
  if (imageSize.width > 0 && imageSize.height > 0) {
    const double fit = std::min({1.0, std::max(0.0, imageArea.width()) / imageSize.width,
                                 std::max(0.0, imageArea.height()) / imageSize.height});
    imageSize = {imageSize.width * fit, imageSize.height * fit};
  }
  Size textSize = titleSize();
  textSize.width = std::min(textSize.width, std::max(0.0, content.width() - imageSize.width));
  const double total = imageSize.width + textSize.width;
  const auto alignment = contentHorizontalAlignment();

  imageView_->setFrame({runStart(alignment, imageArea, total),
                        verticalStart(contentVerticalAlignment(), imageArea, imageSize.height), imageSize.width,
                        imageSize.height});

  const Rect titleArea = content.inset(titleInsets_);
  const double titleX = runStart(alignment, titleArea, total) + imageSize.width;
  if (alignment == ContentHorizontalAlignment::Fill) textSize.width = std::max(0.0, titleArea.maxX() - titleX);
  titleLabel_->setFrame({titleX, verticalStart(contentVerticalAlignment(), titleArea, textSize.height), textSize.width,
                         textSize.height});
}

Size Button::sizeThatFits(Size) const {
  const auto image = currentImage();
  const Size imageSize = image ? image->size() : Size{};
  const Size textSize = titleSize();
  return {imageSize.width + textSize.width + contentInsets_.left + contentInsets_.right,
          std::max(imageSize.height, textSize.height) + contentInsets_.top + contentInsets_.bottom};
}

void Button::drawRect(GraphicsContext& context, Rect rect) {
  if (auto background = currentBackgroundImage()) context.drawImage(background, rect);
}

}  // namespace ui

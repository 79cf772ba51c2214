#include "platform/ui/label.h"

#include <cmath>
#include <limits>

namespace ui {

Label::Label(Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void Label::textChanged() {
  setNeedsDisplay();
  if (View* parent = superview()) parent->setNeedsLayout();
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  attributedText_.reset();
  textChanged();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  attributedText_ = std::move(text);
  text_ = attributedText_ ? attributedText_->text() : std::string();
  textChanged();
}

void Label::setFont(Font font) {
  font_ = std::move(font);
  textChanged();
}

void Label::setTextColor(Color color) {
  textColor_ = color;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
  numberOfLines_ = lines;
  textChanged();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  textChanged();
}

TextBlock Label::textLayout(Size box) const {
  TextLayoutOptions options;
  options.lineBreakMode = lineBreakMode_;
  options.maximumLines = numberOfLines_;
  if (attributedText_) return TextMetrics::layout(*attributedText_, font_, box, options);
  return TextMetrics::layout(text_, font_, box, options);
}

Size Label::sizeThatFits(Size size) const {
  // One line is as wide as its text, whatever width is offered.
  const double width = numberOfLines_ == 1 ? std::numeric_limits<double>::infinity() : size.width;
  const Size fitting = textLayout({width, std::numeric_limits<double>::infinity()}).size;
  return {std::ceil(fitting.width), std::ceil(fitting.height)};
}

void Label::drawRect(GraphicsContext& context, Rect rect) {
  if (text_.empty()) return;
  const TextBlock block = textLayout(rect.size);
  double spacing = 0;
  if (attributedText_) {
    if (const auto paragraph = attributedText_->attributesAt(0).paragraph) spacing = paragraph->lineSpacing;
  }
  double y = rect.y() + (rect.height() - block.size.height) / 2;
  for (const TextLine& line : block.lines) {
    double x = rect.x();
    if (alignment_ == TextAlignment::Center) x += (rect.width() - line.width) / 2;
    if (alignment_ == TextAlignment::Right) x += rect.width() - line.width;
    context.drawText(text_.substr(line.byteStart, line.byteEnd - line.byteStart), {x, y, line.width, line.height}, font_,
                     textColor_);
    y += line.height + spacing;
  }
}

}  // namespace ui

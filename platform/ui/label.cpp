#include "platform/ui/label.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/foundation/text.h"
#include "platform/ui/line_cut.h"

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

std::vector<Label::ShownLine> Label::shownLines(Size box) const {
  if (text_.empty() || !(box.width > 0) || !(box.height > 0)) return {};
  // A one-line label that does not wrap keeps its text on that line and cuts it there.
  const bool wraps = numberOfLines_ != 1 || lineBreakMode_ == LineBreakMode::WordWrap ||
                     lineBreakMode_ == LineBreakMode::CharWrap;
  const TextBlock block = textLayout({wraps ? box.width : std::numeric_limits<double>::infinity(), box.height});
  if (block.lines.empty()) return {};
  const auto whole = [this](const TextLine& line) {
    return ShownLine{text_.substr(line.byteStart, line.byteEnd - line.byteStart), line.width, line.height,
                     line.byteStart};
  };
  std::vector<ShownLine> shown;
  for (std::size_t k = 0; k + 1 < block.lines.size(); ++k) shown.push_back(whole(block.lines[k]));
  const TextLine& last = block.lines.back();
  constexpr double kSlack = 1e-9;
  const bool cut = block.truncated || last.width > box.width + kSlack;
  shown.push_back(cut ? cutLastLine(last, box.width, block.truncated) : whole(last));
  return shown;
}

const Font& Label::fontAt(std::size_t utf16Index) const {
  if (attributedText_) {
    for (const auto& run : attributedText_->runs()) {
      if (utf16Index < run.location + run.length) return run.attributes.font ? *run.attributes.font : font_;
    }
  }
  return font_;
}

Label::ShownLine Label::cutLastLine(const TextLine& line, double width, bool moreFollows) const {
  // Truncating, the line ends its paragraph's text with the ellipsis; otherwise it ends where
  // it was broken.
  std::size_t end = line.byteEnd;
  if (isTruncating(lineBreakMode_)) {
    end = std::min(text_.find('\n', line.byteStart), text_.size());
    moreFollows = moreFollows && end < text_.size();
  }
  const std::string_view rest = std::string_view(text_).substr(line.byteStart, end - line.byteStart);
  const std::vector<std::string> clusters = foundation::text::composedCharacters(rest);
  std::vector<LinePiece> pieces;
  std::size_t utf16 = line.utf16Start;
  for (const std::string& cluster : clusters) {
    pieces.push_back({cluster, TextMetrics::advance(cluster, fontAt(utf16).size)});
    utf16 += foundation::text::utf16Length(cluster);
  }
  const CutLine cut = cutLine(pieces, width, TextMetrics::advance(kEllipsis, font_.size), lineBreakMode_, moreFollows);
  return {cut.text, cut.width, line.height, line.byteStart};
}

std::string Label::shownText() const {
  const std::vector<ShownLine> lines = shownLines();
  if (lines.empty()) return {};
  const std::size_t first = lines.front().byteStart;
  return text_.substr(first, lines.back().byteStart - first) + lines.back().text;
}

void Label::drawRect(GraphicsContext& context, Rect rect) {
  const std::vector<ShownLine> lines = shownLines(rect.size);
  double spacing = 0;
  if (attributedText_) {
    if (const auto paragraph = attributedText_->attributesAt(0).paragraph) spacing = paragraph->lineSpacing;
  }
  double height = 0;
  for (const ShownLine& line : lines) height += line.height;
  if (!lines.empty()) height += spacing * static_cast<double>(lines.size() - 1);
  double y = rect.y() + (rect.height() - height) / 2;
  for (const ShownLine& line : lines) {
    double x = rect.x();
    if (alignment_ == TextAlignment::Center) x += (rect.width() - line.width) / 2;
    if (alignment_ == TextAlignment::Right) x += rect.width() - line.width;
    if (!line.text.empty()) context.drawText(line.text, {x, y, line.width, line.height}, font_, textColor_);
    y += line.height + spacing;
  }
}

}  // namespace ui

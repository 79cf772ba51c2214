#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/attributed_string.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/view.h"

namespace ui {

// Read-only text, plain or attributed. Its size follows the deterministic text metrics,
// rounded up to whole points; the text block is centred vertically in the bounds and each line
// aligned. As on the phone, it shows its text only within its bounds: the lines that fit, the
// last cut by the line-break mode where text is left over. Does not take touches unless told
// to. Main thread only.
class Label : public View {
  FOUNDATION_CLASS(Label)

 public:
  explicit Label(Rect frame = {});

  // The plain text, also of attributed text.
  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(Font font);
  Color textColor() const { return textColor_; }
  void setTextColor(Color color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // 0: as many as the text needs.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);

  // The text laid out in `box`, lines limited as the label limits them.
  TextBlock textLayout(Size box) const;

  struct ShownLine {
    std::string text;
    double width = 0;
    double height = 0;
    std::size_t byteStart = 0;  // where the line starts in the text
  };
  // The lines the label shows in its bounds, as drawn: the last one cut where the text does not
  // fit (a truncating mode marks the cut with an ellipsis). None in bounds without area.
  std::vector<ShownLine> shownLines() const { return shownLines(bounds().size); }
  // The text the label shows, its lines as the text runs: the whole text when it all fits.
  std::string shownText() const;
  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, Rect rect) override;

 private:
  void textChanged();
  std::vector<ShownLine> shownLines(Size box) const;
  // The last line shown, cut to `width` by the line-break mode.
  ShownLine cutLastLine(const TextLine& line, double width, bool moreFollows) const;
  const Font& fontAt(std::size_t utf16Index) const;

  std::string text_;
  std::optional<AttributedString> attributedText_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
};

}  // namespace ui

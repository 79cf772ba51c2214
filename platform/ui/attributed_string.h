#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/text.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"

namespace ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct ParagraphStyle {
  double lineSpacing = 0;
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
};

// The attributes of a stretch of text. Unset fields fall back to the view's own font and
// colour. The paragraph style is shared, not copied, as the platform's mutable paragraph
// styles are: a change to it shows in every text that carries it.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> color;
  std::shared_ptr<ParagraphStyle> paragraph;
  // A single line under the text.
  std::optional<bool> underline;

  // Fields set in `other` replace these.
  void merge(const TextAttributes& other);
};

// Text with attributes over UTF-16 ranges. Runs cover the whole text without gaps, in order.
class AttributedString {
 public:
  struct Run {
    size_t location = 0;  // UTF-16 units
    size_t length = 0;
    TextAttributes attributes;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {});

  const std::string& text() const { return text_; }
  // In UTF-16 units.
  size_t length() const { return length_; }
  const std::vector<Run>& runs() const { return runs_; }

  // Merges `attributes` into the range; the part of the range past the end is ignored.
  void addAttributes(const TextAttributes& attributes, foundation::text::Range range);
  void append(const AttributedString& other);
  // The attributes at a UTF-16 index; empty past the end.
  TextAttributes attributesAt(size_t index) const;

 private:
  void splitAt(size_t index);
  void coalesce();

  std::string text_;
  size_t length_ = 0;
  std::vector<Run> runs_;
};

}  // namespace ui

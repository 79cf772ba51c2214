#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/ui/attributed_string.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

namespace ui {

// U+FE0F in UTF-8: shows the character before it as a colour emoji.
inline constexpr std::string_view kEmojiPresentationSelector = "\xEF\xB8\x8F";

// One laid-out line: its stretch of the text and its measures.
struct TextLine {
  size_t byteStart = 0;  // into the text; the line break itself is not part of the line
  size_t byteEnd = 0;
  size_t utf16Start = 0;
  size_t utf16Length = 0;
  double width = 0;  // trailing spaces excluded
  double height = 0;  // the largest line height on the line
  double ascent = 0;
  double descent = 0;
};

struct TextBlock {
  std::vector<TextLine> lines;  // only the lines that fit
  Size size;                    // widest line by n line heights plus (n - 1) line spacings
  bool truncated = false;       // some text did not fit
};

struct TextLayoutOptions {
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  double lineSpacing = 0;
  int maximumLines = 0;  // 0: no limit
};

// Deterministic text measurement, the same on every machine. A grapheme cluster advances by
// the point size N or by N/2 according to its first code point (East Asian wide and emoji
// take N), controls and invisible format characters by 0; there is no kerning.
//
// Lines break greedily within the box width: word wrapping breaks after spaces, after "-" and
// on both sides of wide clusters, and breaks a segment wider than the box between clusters;
// char wrapping breaks anywhere; "\n" always breaks. Trailing spaces hang past the width. In
// a box of limited height only the whole lines that fit are kept (at least one). A box
// dimension of 0 or less, or infinity, is unlimited.
class TextMetrics {
 public:
  static double advance(std::string_view cluster, double pointSize);
  // Whether the phone shows the grapheme cluster as a colour emoji though its first code point
  // is text by default: the emoji of the symbol blocks (☺ ☀ ☎ ❤ ✌), which the phone's text face
  // lacks and takes from its emoji face, unless U+FE0E asks for text. They are as wide as emoji.
  static bool isEmojiByDefault(std::string_view cluster);
  // The whole text on one line.
  static double width(std::string_view text, const Font& font);
  static TextBlock layout(std::string_view text, const Font& font, Size box, const TextLayoutOptions& options = {});
  // Each run is measured in its own font (`font` where it sets none); line spacing and
  // breaking come from the paragraph style at the start of the text when it has one.
  static TextBlock layout(const AttributedString& text, const Font& font, Size box,
                          const TextLayoutOptions& options = {});
  static Size size(std::string_view text, const Font& font, Size box, const TextLayoutOptions& options = {}) {
    return layout(text, font, box, options).size;
  }
};

}  // namespace ui

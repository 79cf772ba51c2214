#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/attributed_string.h"

namespace ui {

// The ellipsis a truncated line shows in place of what it leaves out.
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Whether the mode marks a cut with an ellipsis.
inline bool isTruncating(LineBreakMode mode) {
  return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
         mode == LineBreakMode::TruncateMiddle;
}

// One grapheme cluster of a line and how far it advances.
struct LinePiece {
  std::string_view text;
  double advance = 0;
};

struct CutLine {
  std::string text;
  double width = 0;
};

// What a line `width` wide shows of `pieces`, as the phone cuts the last line a label shows.
// The truncating modes keep what fits beside the ellipsis (after it, before it, or around it),
// which shows also when the line itself fits but lines after it are left out (`moreFollows`);
// clipping and wrapping keep the clusters that fit whole from the start. Nothing fits in a
// width narrower than the ellipsis.
CutLine cutLine(const std::vector<LinePiece>& pieces, double width, double ellipsisWidth, LineBreakMode mode,
                bool moreFollows);

}  // namespace ui

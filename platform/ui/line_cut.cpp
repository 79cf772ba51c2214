#include "platform/ui/line_cut.h"

#include <cstddef>

namespace ui {
namespace {

// Widths are sums of halves and wholes of point sizes: a hair of slack absorbs their rounding.
constexpr double kWidthSlack = 1e-9;

CutLine joined(const std::vector<LinePiece>& pieces, std::size_t from, std::size_t to) {
  CutLine line;
  for (std::size_t k = from; k < to; ++k) {
    line.text += pieces[k].text;
    line.width += pieces[k].advance;
  }
  return line;
}

// How many pieces from the start fit in `room`.
std::size_t fittingFromStart(const std::vector<LinePiece>& pieces, double room) {
  std::size_t count = 0;
  for (double used = 0; count < pieces.size() && used + pieces[count].advance <= room + kWidthSlack; ++count) {
    used += pieces[count].advance;
  }
  return count;
}

// How many pieces from the end fit in `room`.
std::size_t fittingFromEnd(const std::vector<LinePiece>& pieces, double room) {
  std::size_t count = 0;
  for (double used = 0; count < pieces.size() && used + pieces[pieces.size() - 1 - count].advance <= room + kWidthSlack;
       ++count) {
    used += pieces[pieces.size() - 1 - count].advance;
  }
  return count;
}

}  // namespace

CutLine cutLine(const std::vector<LinePiece>& pieces, double width, double ellipsisWidth, LineBreakMode mode,
                bool moreFollows) {
  const bool truncates = isTruncating(mode);
  CutLine whole = joined(pieces, 0, pieces.size());
  if (whole.width <= width + kWidthSlack && (!truncates || !moreFollows)) return whole;
  if (!truncates) return joined(pieces, 0, fittingFromStart(pieces, width));
  if (ellipsisWidth > width + kWidthSlack) return {};

  const double room = width - ellipsisWidth;
  CutLine cut;
  // Lines left out below show as the ellipsis at the end, whatever the mode.
  if (mode == LineBreakMode::TruncateTail || moreFollows) {
    cut = joined(pieces, 0, fittingFromStart(pieces, room));
    cut.text += kEllipsis;
  } else if (mode == LineBreakMode::TruncateHead) {
    cut = joined(pieces, pieces.size() - fittingFromEnd(pieces, room), pieces.size());
    cut.text.insert(0, kEllipsis);
  } else {
    // The middle: clusters taken from either end by turns while they fit.
    std::size_t head = 0;
    std::size_t tail = 0;
    double used = 0;
    for (bool progressed = true; progressed && head + tail < pieces.size();) {
      progressed = false;
      if (used + pieces[head].advance <= room + kWidthSlack) {
        used += pieces[head++].advance;
        progressed = true;
      }
      if (head + tail < pieces.size() && used + pieces[pieces.size() - 1 - tail].advance <= room + kWidthSlack) {
        used += pieces[pieces.size() - 1 - tail++].advance;
        progressed = true;
      }
    }
    cut = joined(pieces, 0, head);
    cut.text += kEllipsis;
    const CutLine end = joined(pieces, pieces.size() - tail, pieces.size());
    cut.text += end.text;
    cut.width += end.width;
  }
  cut.width += ellipsisWidth;
  return cut;
}

}  // namespace ui

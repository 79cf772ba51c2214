/*
 * Small drawing helpers that leave placement to arithmetic on the given box and glyphs to
 * paintText(). The text helpers measure with TextMetrics first, then pass paintText() a box
 * already centred.
 */
#include "platform/ui/render/shapes.h"

#include <algorithm>

#include "platform/ui/render/text_painter.h"
#include "platform/ui/text_metrics.h"

namespace ui {

void setSource(cairo_t* cr, Color color) { cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a); }

void addRoundedRect(cairo_t* cr, const Rect& rect, double radius) {
  cairo_new_path(cr);
  if (radius <= 0) {
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    return;
  }
  // Angles grow clockwise because y points down, so the corners run from top right round to top
  // left. cairo_arc() joins each arc to the one before with a straight line, which draws the
  // sides. The radius should be at most half the shorter side, or the arcs overlap.
  constexpr double kQuarter = 1.5707963267948966;
  const double l = rect.x(), t = rect.y(), r = rect.x() + rect.width(), b = rect.y() + rect.height();
  cairo_new_sub_path(cr);
  cairo_arc(cr, r - radius, t + radius, radius, -kQuarter, 0);
  cairo_arc(cr, r - radius, b - radius, radius, 0, kQuarter);
  cairo_arc(cr, l + radius, b - radius, radius, kQuarter, 2 * kQuarter);
  cairo_arc(cr, l + radius, t + radius, radius, 2 * kQuarter, 3 * kQuarter);
  cairo_close_path(cr);
}

void paintCentredLine(cairo_t* cr, std::string_view text, const Font& font, Color color, const Rect& box) {
  // Text 140 wide in a box of 100 gets the full 100, from the box's left edge.
  const double width = std::min(TextMetrics::width(text, font), box.width());
  const double height = std::min(font.lineHeight(), box.height());
  paintText(cr, text, font, color, {box.midX() - width / 2, box.midY() - height / 2, width, height});
}

double paintCentredLines(cairo_t* cr, std::string_view text, const Font& font, Color color, const Rect& column,
                         double top) {
  if (text.empty()) return 0;
  const TextBlock block = TextMetrics::layout(text, font, {column.width(), 0});
  double y = top;
  for (const TextLine& line : block.lines) {
    // Line bounds are byte offsets into `text`, not character counts.
    paintText(cr, text.substr(line.byteStart, line.byteEnd - line.byteStart), font, color,
              {column.midX() - line.width / 2, y, line.width, line.height});
    y += line.height;
  }
  return block.size.height;
}

}  // namespace ui

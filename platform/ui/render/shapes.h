#pragma once

#include <string_view>

#include <cairo.h>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

namespace ui {

// The system's own look of what it lays over a screen (alerts, action sheets): the dimming
// below, the cards, their hairlines and the blue of their buttons.
inline constexpr Color kDimmingColor{0, 0, 0, 0.4};
inline constexpr Color kCardColor{0.97, 0.97, 0.97, 1};
inline constexpr Color kSeparatorColor{0, 0, 0, 0.2};
inline constexpr Color kSystemBlue{0, 122 / 255.0, 1, 1};
inline constexpr double kCardCornerRadius = 13;
inline constexpr double kHairline = 0.5;

// Small drawing steps the painters share, in the context's user space (points).
void setSource(cairo_t* cr, Color color);
// A new path: the rectangle with its corners rounded by `radius` (none when 0 or less).
void addRoundedRect(cairo_t* cr, const Rect& rect, double radius);
// One line of text centred in `box`, never wider than the box: the width the text metrics
// give, the line height of the font.
void paintCentredLine(cairo_t* cr, std::string_view text, const Font& font, Color color, const Rect& box);
// `text` wrapped to the column's width, each line centred in it, from `top` down; the height
// the lines took.
double paintCentredLines(cairo_t* cr, std::string_view text, const Font& font, Color color, const Rect& column,
                         double top);

}  // namespace ui

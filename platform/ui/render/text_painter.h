#pragma once

#include <string_view>

#include <cairo.h>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

namespace ui {

// The face every text is drawn in: CJK-capable, so Chinese shows as glyphs (fonts-wqy-microhei).
inline constexpr const char* kRenderFontFamily = "WenQuanYi Micro Hei";

// Draws one line of text with pango inside `box` (in the context's user space), which the
// deterministic text metrics computed. Real glyphs are not as wide as the metric model says,
// so the line is centred in the box and scaled down, never up, until it fits; ink outside the
// box is clipped. A picture thus never contradicts the tested layout. Symbols that the phone
// shows as colour emoji by default (TextMetrics::isEmojiByDefault: ☺, ☀) are drawn as emoji, in
// their own colours whatever `color` is. Text that is not UTF-8 draws nothing.
void paintText(cairo_t* cr, std::string_view text, const Font& font, Color color, const Rect& box);

}  // namespace ui

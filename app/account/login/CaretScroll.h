#pragma once

#include "platform/ui/geometry.h"

namespace ui {
class ScrollView;
class View;
}  // namespace ui

// Keeping the caret of a form above the keyboard. The scroll view moves only when the caret
// does not show whole in what its insets (the keyboard's, say) leave visible; it then moves,
// animated, until the caret and some room below it show. Main thread only.
namespace caret_scroll {

// Whether `rect`, in the scroll view's coordinates, lies wholly in its visible part.
bool rectVisible(const ui::ScrollView& scroll, const ui::Rect& rect);
// `caret` is in `editor`'s coordinates; `roomBelow` points more show under it.
void scrollToCaret(ui::ScrollView& scroll, const ui::View& editor, ui::Rect caret, double roomBelow);

}  // namespace caret_scroll

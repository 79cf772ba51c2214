#pragma once

#include <cairo.h>

#include "platform/ui/geometry.h"

namespace ui {

class ActionSheet;
class MenuController;

// What the phone lays over a window outside its view tree, painted in the window's points.

// An action sheet as the phone shows it: the screen dimmed, and from the bottom up the cancel
// button on a card of its own, then a card with the title (when it has one) over the other
// buttons, one per row, the destructive one in red.
void paintActionSheet(cairo_t* cr, const ActionSheet& sheet, const Rect& screen);
// The edit menu: a dark bubble of its items side by side, above the rectangle it points at
// (below it when there is no room above), kept inside the screen.
void paintMenu(cairo_t* cr, const MenuController& menu, const Rect& screen);

}  // namespace ui

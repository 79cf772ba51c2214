#pragma once

#include <cairo.h>

#include "platform/ui/geometry.h"

namespace ui {

class AlertView;

// Alerts are not part of any window's tree; a picture of the key window shows the one on top
// as the phone does: the screen dimmed, and a centred card with the title, the message and the
// buttons (two side by side, otherwise one per row). Its texts are laid out by the
// deterministic text metrics, like labels.
void paintAlert(cairo_t* cr, const AlertView& alert, const Rect& screen);

}  // namespace ui

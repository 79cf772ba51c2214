#pragma once

#include <cairo.h>

#include "platform/ui/geometry.h"
#include "platform/ui/text_field.h"

namespace ui {

// The keyboard as the phone lays it over the bottom Screen::kKeyboardHeight points of `screen`
// (in the window's points) while a field or text view edits: the Chinese system keyboard's
// letter keys with its return key named for `returnKey`, or the number pad for the number and
// phone types.
void paintKeyboard(cairo_t* cr, KeyboardType type, ReturnKeyType returnKey, const Rect& screen);

}  // namespace ui

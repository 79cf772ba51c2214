#pragma once

#include <cairo.h>

#include "platform/ui/geometry.h"

namespace ui {

class Image;

// Paints the pixels of `surface` (the image's) into `rect`, in the context's user space: scaled
// to fill it, or, for a stretchable image, as the phone stretches one: the corners and the sides
// along the stretching column and row keep their size, the column and the row take the rest.
void paintImagePixels(cairo_t* cr, cairo_surface_t* surface, const Image& image, const Rect& rect);

}  // namespace ui

#pragma once

#include <memory>

#include <cairo.h>

#include "platform/ui/bitmap.h"

namespace ui {

// A cairo surface showing `pixels` (straight RGBA), for painting as a source only. The
// premultiplied copy cairo needs is made once per bitmap and kept while the bitmap lives, so a
// screen drawn again converts none of its pictures again (a bitmap never changes once an image
// holds it). Null for an empty bitmap; the caller destroys the surface. Any thread.
cairo_surface_t* imageSurface(const std::shared_ptr<const Bitmap>& pixels);

}  // namespace ui

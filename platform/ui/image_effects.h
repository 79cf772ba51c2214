#pragma once

#include <memory>

#include "platform/ui/image.h"

namespace ui {

// A copy of the picture blurred by `radius` points: a Gaussian of that radius, approximated by
// three box passes with the edges extended, as the phone's image effects do it. An image
// without pixels, or a radius under half a pixel, gives an unblurred copy. Thread-safe.
std::shared_ptr<Image> blurredImage(const Image& image, double radius);

}  // namespace ui

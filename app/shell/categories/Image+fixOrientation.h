#pragma once

#include <memory>

#include "platform/ui/image.h"

// Pictures turned upright: a camera photo keeps its sensor's pixels and an orientation; the
// upload and the strip want the pixels as shown.
struct ImageFixOrientation {
  // The same picture unchanged when it is upright already; else a new upright picture of its
  // shown size (the EXIF rule: turned for down, left and right, then mirrored for the mirrored
  // variants). Null stays null.
  static std::shared_ptr<ui::Image> fixOrientation(const std::shared_ptr<ui::Image>& image);
};

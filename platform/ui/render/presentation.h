#pragma once

#include <optional>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace ui {

class Layer;

// What a layer looks like once the animations still on it have run their course: the model
// values, overridden by each animation's end value (opacity, position, background, transform
// and its scale and rotation parts). Animations that reverse end where they began and change
// nothing; transitions change nothing either. Pictures are taken of this state, so a screen
// mid-animation shows where it is going, as the model already does for view animations.
struct Presentation {
  double opacity = 1;
  Point position;
  AffineTransform transform;
  std::optional<Color> backgroundColor;

  static Presentation of(const Layer& layer);
};

}  // namespace ui

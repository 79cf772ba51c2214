#include "platform/ui/animation.h"

#include <cmath>

namespace ui {

double Animation::activeDuration() const {
  if (std::isinf(repeatCount)) return kRepeatForever;
  const double once = effectiveDuration() * (autoreverses ? 2 : 1);
  return once * (repeatCount > 0 ? repeatCount : 1);
}

}  // namespace ui

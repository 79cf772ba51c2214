#pragma once

#include <memory>

#include "platform/ui/animation.h"

// The view category Additions: the fade animations that overlays add to their layers.
struct ViewAdditions {
  // Opacity from 0 to 0.8 over 0.35 s.
  static std::shared_ptr<ui::BasicAnimation> fadeIn();
  // Opacity from 0.8 to 0 over 0.2 s.
  static std::shared_ptr<ui::BasicAnimation> fadeOut();
};

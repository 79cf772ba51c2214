#include "app/shell/categories/View+Additions.h"

namespace {

std::shared_ptr<ui::BasicAnimation> opacityFade(double from, double to, double seconds) {
  auto fade = foundation::make<ui::BasicAnimation>("opacity");
  fade->fromValue = from;
  fade->toValue = to;
  fade->duration = seconds;
  return fade;
}

}  // namespace

std::shared_ptr<ui::BasicAnimation> ViewAdditions::fadeIn() { return opacityFade(0, 0.8, 0.35); }

std::shared_ptr<ui::BasicAnimation> ViewAdditions::fadeOut() { return opacityFade(0.8, 0, 0.2); }

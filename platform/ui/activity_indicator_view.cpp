#include "platform/ui/activity_indicator_view.h"

namespace ui {
namespace {

double sideOf(ActivityIndicatorStyle style) { return style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20; }

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : ActivityIndicatorView(Rect{0, 0, sideOf(style), sideOf(style)}, style) {}

ActivityIndicatorView::ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style) : View(frame), style_(style) {
  if (style == ActivityIndicatorStyle::Gray) color_ = Color::gray();
  setUserInteractionEnabled(false);
  setOpaque(false);
  setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return {sideOf(style_), sideOf(style_)}; }

}  // namespace ui

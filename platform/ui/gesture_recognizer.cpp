#include "platform/ui/gesture_recognizer.h"

#include "platform/ui/view.h"

namespace ui {

Point GestureRecognizer::locationIn(const View* view) const {
  if (!view) return location_;
  return view->convertPointFrom(location_, nullptr);
}

bool GestureRecognizer::shouldBegin() {
  if (!enabled_ || !view_) return false;
  if (auto delegate = delegate_.lock()) return delegate->shouldBegin(*this);
  return true;
}

void GestureRecognizer::setState(GestureState state) {
  state_ = state;
  if (state == GestureState::Began || state == GestureState::Changed || state == GestureState::Ended) {
    actions_.send(*this, kAllEvents);
  }
}

bool GestureRecognizer::recognize(Point windowLocation) {
  auto keepAlive = self<GestureRecognizer>();
  location_ = windowLocation;
  if (!shouldBegin()) {
    state_ = GestureState::Failed;
    return false;
  }
  setState(GestureState::Ended);
  state_ = GestureState::Possible;
  return true;
}

bool GestureRecognizer::recognize(const std::vector<Point>& windowLocations) {
  if (windowLocations.empty()) return false;
  auto keepAlive = self<GestureRecognizer>();
  location_ = windowLocations.front();
  if (!shouldBegin()) {
    state_ = GestureState::Failed;
    return false;
  }
  setState(GestureState::Began);
  for (size_t i = 1; i < windowLocations.size(); ++i) {
    location_ = windowLocations[i];
    setState(GestureState::Changed);
  }
  setState(GestureState::Ended);
  state_ = GestureState::Possible;
  return true;
}

}  // namespace ui

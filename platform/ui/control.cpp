#include "platform/ui/control.h"

namespace ui {

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  setNeedsLayout();
  setNeedsDisplay();
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  setNeedsLayout();
  setNeedsDisplay();
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsLayout();
  setNeedsDisplay();
  stateDidChange();
}

ControlState Control::state() const {
  unsigned bits = 0;
  if (highlighted_) bits |= static_cast<unsigned>(ControlState::Highlighted);
  if (!enabled_) bits |= static_cast<unsigned>(ControlState::Disabled);
  if (selected_) bits |= static_cast<unsigned>(ControlState::Selected);
  return static_cast<ControlState>(bits);
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
  horizontalAlignment_ = alignment;
  setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
  verticalAlignment_ = alignment;
  setNeedsLayout();
}

void Control::sendActions(ControlEvent events) {
  auto keepAlive = self<Control>();  // an action may release the control's owner
  actions_.send(*this, static_cast<unsigned>(events));
}

std::shared_ptr<View> Control::hitTest(Point point) {
  if (!enabled_) return nullptr;
  return View::hitTest(point);
}

}  // namespace ui

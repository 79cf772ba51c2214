#include "platform/ui/segmented_control.h"

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> items) : items_(std::move(items)) {}

std::string SegmentedControl::titleForSegment(int index) const {
  return index >= 0 && index < numberOfSegments() ? items_[static_cast<size_t>(index)] : std::string();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
}

void SegmentedControl::setTitleTextAttributes(SegmentTitleAttributes attributes, ControlState state) {
  (state == ControlState::Selected ? selectedAttributes_ : normalAttributes_) = attributes;
}

SegmentTitleAttributes SegmentedControl::titleTextAttributes(ControlState state) const {
  return state == ControlState::Selected ? selectedAttributes_ : normalAttributes_;
}

void SegmentedControl::simulateSelect(int index) {
  // A tap on the segment already selected changes nothing and sends nothing.
  if (index < 0 || index >= numberOfSegments() || !isEnabled() || index == selected_) return;
  selected_ = index;
  sendActions(ControlEvent::ValueChanged);
}

}  // namespace ui

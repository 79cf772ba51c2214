#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/control.h"

namespace ui {

// The look of a segment's title in one control state.
struct SegmentTitleAttributes {
  std::optional<Color> textColor;
  std::optional<Color> shadowColor;
};

// A row of titled segments of which one is selected. A user's choice sends ValueChanged;
// setting the index in code does not. Main thread only.
class SegmentedControl : public Control {
  FOUNDATION_CLASS(SegmentedControl)

 public:
  static constexpr int kNoSegment = -1;

  explicit SegmentedControl(std::vector<std::string> items);

  int numberOfSegments() const { return static_cast<int>(items_.size()); }
  // "" out of range.
  std::string titleForSegment(int index) const;
  int selectedSegmentIndex() const { return selected_; }
  // An index out of range selects nothing.
  void setSelectedSegmentIndex(int index);
  Color tintColor() const { return tint_; }
  void setTintColor(Color color) { tint_ = color; }
  void setTitleTextAttributes(SegmentTitleAttributes attributes, ControlState state);
  SegmentTitleAttributes titleTextAttributes(ControlState state) const;

  // Test side: the user taps the segment: it becomes selected and ValueChanged is sent (nothing
  // happens when it is selected already).
  void simulateSelect(int index);

 private:
  std::vector<std::string> items_;
  int selected_ = kNoSegment;
  Color tint_ = Color::hex("007aff");
  SegmentTitleAttributes normalAttributes_;
  SegmentTitleAttributes selectedAttributes_;
};

}  // namespace ui

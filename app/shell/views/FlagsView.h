#pragma once

#include <string>
#include <vector>

#include "platform/ui/view.h"

// A user's interest tags as bubbles in rotating colours, on one line or wrapping, within the
// width the view was made with. Main thread only.
class FlagsView : public ui::View {
  FOUNDATION_CLASS(FlagsView)

 public:
  static constexpr double kTagHeight = 20;
  static constexpr double kLineStep = 25;

  explicit FlagsView(ui::Rect frame = {}) : ui::View(frame), limitWidth_(frame.width()) {}

  // Builds the bubbles anew. A tag that does not fit starts a new line when `canNewLine`; else
  // it and every later tag are left out. The height becomes the last bubble's bottom.
  void setFlags(const std::vector<std::string>& flags, bool canNewLine);
  // The height setFlags with wrapping gives these tags in that width.
  static double heightAll(const std::vector<std::string>& flags, double limitWidth);

 private:
  double limitWidth_;
};

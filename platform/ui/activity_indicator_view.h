#pragma once

#include "platform/ui/view.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// The platform's spinner: 37 points square in the large style, 20 otherwise. Hidden while
// stopped unless told otherwise. Main thread only.
class ActivityIndicatorView : public View {
  FOUNDATION_CLASS(ActivityIndicatorView)

 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style);

  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle style) { style_ = style; }
  Color color() const { return color_; }
  void setColor(Color color) { color_ = color; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  Size sizeThatFits(Size size) const override;

 private:
  ActivityIndicatorStyle style_;
  Color color_ = Color::white();
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};

}  // namespace ui

#pragma once

#include <memory>

#include "platform/base/timer.h"
#include "platform/ui/color.h"
#include "platform/ui/view.h"

// A spinner that draws itself: ten strokes over half a circle with rising opacity, turned a
// tenth of a half circle at every redraw (ten redraws a second while it runs). A running
// spinner is kept alive by its timer until it is stopped. Main thread only.
class DDIndicator : public ui::View {
  FOUNDATION_CLASS(DDIndicator)

 public:
  static constexpr int kStrokes = 10;
  static constexpr double kRedrawInterval = 0.1;

  explicit DDIndicator(ui::Rect frame = {});
  ~DDIndicator() override;

  void startAnimating();
  void stopAnimating();
  void drawRect(ui::GraphicsContext& context, ui::Rect rect) override;

  // The stroke colour; the stage does not change it.
  static ui::Color getColorForStage(int stage, double alpha);
  ui::Point pointOnInnerCirecleWithAngel(double angle) const;
  ui::Point pointOnOuterCirecleWithAngel(double angle) const;
  // Does nothing.
  void test() {}

  const std::shared_ptr<foundation::Timer>& timer() const { return timer_; }
  // The turn of the figure, shared by every spinner.
  static int stage() { return stage_; }

 private:
  std::shared_ptr<foundation::Timer> timer_;
  static inline int stage_ = 0;
};

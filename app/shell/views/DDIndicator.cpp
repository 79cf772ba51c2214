/*
 * Draws a turning spinner by asking for a redraw on a repeating timer. startAnimating() sets up
 * the timer and shows the view, drawRect() draws the strokes and advances the stage for the next
 * redraw, and stopAnimating() hides the view and ends the timer.
 */
#include "app/shell/views/DDIndicator.h"

#include <cmath>
#include <numbers>

DDIndicator::DDIndicator(ui::Rect frame) : ui::View(frame) { setBackgroundColor(ui::Color::clear()); }

DDIndicator::~DDIndicator() {
  if (timer_) timer_->invalidate();
}

void DDIndicator::startAnimating() {
  // A second start while running keeps the present timer; after a stop the old one is invalid, so
  // a new one is made.
  if (!timer_ || !timer_->isValid()) {
    // The timer holds the spinner, as the platform's timers hold their targets.
    auto spinner = self<DDIndicator>();
    timer_ = foundation::Timer::scheduled(kRedrawInterval, true, [spinner](foundation::Timer&) { spinner->setNeedsDisplay(); });
  }
  setHidden(false);
  ++stage_;
}

void DDIndicator::stopAnimating() {
  setHidden(true);
  if (timer_) timer_->invalidate();
}

ui::Color DDIndicator::getColorForStage(int, double alpha) { return ui::Color::rgb(33, 31, 31, alpha); }

ui::Point DDIndicator::pointOnInnerCirecleWithAngel(double angle) const {
  const double radius = bounds().height() / 4;
  return {bounds().width() / 2 + radius * std::cos(angle), bounds().height() / 2 + radius * std::sin(angle)};
}

ui::Point DDIndicator::pointOnOuterCirecleWithAngel(double angle) const {
  const double radius = bounds().height() / 2;
  return {bounds().width() / 2 + radius * std::cos(angle), bounds().height() / 2 + radius * std::sin(angle)};
}

void DDIndicator::drawRect(ui::GraphicsContext& context, ui::Rect) {
  context.setLineWidth(2);
  for (int i = 1; i <= kStrokes; ++i) {
    context.setStrokeColor(getColorForStage(stage_, 0.1 * i));
    // At stage 0 the first stroke lies at 18 degrees with opacity 0.1 and the tenth at 180 degrees
    // with opacity 1; each stage adds 18 degrees.
    const double angle = (i + stage_) * std::numbers::pi / kStrokes;
    context.moveTo(pointOnOuterCirecleWithAngel(angle));
    context.addLineTo(pointOnInnerCirecleWithAngel(angle));
    context.strokePath();
  }
  ++stage_;
}

/*
 * Animates a filled sine curve behind the button's own drawing. setCurrentLine turns a level into
 * a y position and starts the timer; on each tick animateWave shifts the wave's height and phase
 * and asks for a redraw, which drawRect turns into a path.
 */
#include "app/shell/views/WalterLineBtn.h"

#include <cmath>
#include <numbers>

#include "app/shell/categories/View+AddLayer.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/screen.h"

WalterLineBtn::WalterLineBtn(ui::Rect frame, std::shared_ptr<ui::Image> image)
    : ui::Button(frame), image_(std::move(image)) {}

WalterLineBtn::~WalterLineBtn() { foundation::stopTimer(timer_); }

void WalterLineBtn::didInit() {
  ui::Button::didInit();
  setImage(image_);
  ViewAddLayer::addlayerRadius(*this, frame().height() / 2);
}

// The old timer is stopped first, so repeated calls never leave two running. y counts from the
// top: height 50 and level 20 give a water line at 30.
void WalterLineBtn::setCurrentLine(double level) {
  closeTimer();
  currentLinePointY_ = static_cast<float>(frame().height() - level);
  if (currentLinePointY_ <= 0) {
    currentWaterColor_ = ui::Color::clear();
    return;
  }
  // The button owns the timer, so the callback holds it weakly; a strong capture would keep both
  // alive.
  std::weak_ptr<WalterLineBtn> weak = weakSelf<WalterLineBtn>();
  timer_ = foundation::Timer::scheduled(kWaveTick, true, [weak](foundation::Timer&) {
    if (auto button = weak.lock()) button->animateWave();
  });
}

void WalterLineBtn::closeTimer() { foundation::stopTimer(timer_); }

void WalterLineBtn::animateWave() {
  // a_ swings between about 1.0 and 1.5 in steps of 0.01, some 50 ticks or one second each way.
  a_ += jia_ ? 0.01F : -0.01F;
  if (a_ <= 1.0F) jia_ = true;
  if (a_ >= 1.5F) jia_ = false;
  b_ += 0.1F;
  setNeedsDisplay();
}

void WalterLineBtn::drawRect(ui::GraphicsContext& context, ui::Rect rect) {
  const double screen = ui::Screen::main().bounds().width();
  const double width = frame().width();
  const double y0 = currentLinePointY_;
  context.moveTo({0, y0});
  for (double x = 0; x <= screen; x += 1) {
    // The crest is 2.3 * a_, about 2.3 to 3.5 points. On a 375-point screen a 75-point button
    // scales x by 5, so one wave spans 72 points.
    const double y = y0 + 2.3 * a_ * std::sin(x * (screen / width) * std::numbers::pi / 180 + b_ * 4 / std::numbers::pi);
    context.addLineTo({x, y});
  }
  context.addLineTo({screen, rect.height()});
  context.addLineTo({0, rect.height()});
  context.addLineTo({0, y0});
  context.setFillColor(currentWaterColor_);
  context.fillPath();
  // Drawn last so that the button's own content lies over the water.
  ui::Button::drawRect(context, rect);
}

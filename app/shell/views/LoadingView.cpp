/*
 * Shows a centred row of dots that pulse by scaling. didInit makes the row and calls buildView,
 * which replaces the dots each time it runs. New dots stand still, so startAnimating has to follow
 * any rebuild.
 */
#include "app/shell/views/LoadingView.h"

#include "platform/ui/screen.h"

namespace {

// Follows from the other sizes: the fourth dot starts at 3 * 25 = 75 and ends at 95. Change it
// together with the dot count, side or pitch.
constexpr double kRowWidth = 95;
constexpr double kDotSide = 20;
constexpr double kDotPitch = 25;
constexpr double kSmallest = 0.01;

}  // namespace

LoadingView::LoadingView(ui::Rect frame) : ui::View(frame) {}

void LoadingView::didInit() {
  ui::View::didInit();
  viewBg_ = foundation::make<ui::View>(ui::Rect{0, 0, ui::Screen::main().bounds().width(), kDotSide});
  addSubview(viewBg_);
  buildView();
}

void LoadingView::buildView() {
  layer().setCornerRadius(bounds().width() / 2);
  if (!viewBg_) {
    viewBg_ = foundation::make<ui::View>();
    addSubview(viewBg_);
  }
  while (!viewBg_->subviews().empty()) viewBg_->subviews().back()->removeFromSuperview();
  viewBg_->setFrame({(bounds().width() - kRowWidth) / 2, (bounds().height() - kDotSide) / 2, kRowWidth, kDotSide});
  for (int i = 0; i < kDotCount; ++i) {
    auto dot = foundation::make<RSDotView>(ui::Rect{kDotPitch * i, 0, kDotSide, kDotSide});
    dot->layer().setCornerRadius(kDotSide / 2);
    dot->setClipsToBounds(true);
    dot->setBackgroundColor(ui::Color::hex("ffe5b2"));
    viewBg_->addSubview(dot);
  }
}

void LoadingView::startAnimating() {
  const auto dots = viewBg_->subviews();
  for (size_t k = 0; k < dots.size(); ++k) {
    const auto& dot = dots[k];
    // The dot is shrunk before the animation starts, so the block has a small size to grow from;
    // autoreverse shrinks it again. The delays run 0, 0.1, 0.2 and 0.3 seconds.
    dot->setTransform(ui::AffineTransform::scale(kSmallest, kSmallest));
    ui::View::animate(kPulseDuration, kPulseStagger * static_cast<double>(k),
                      ui::AnimationOptions::Repeat | ui::AnimationOptions::Autoreverse,
                      [dot] { dot->setTransform(ui::AffineTransform()); });
  }
}

void LoadingView::stopAnimating() {
  for (const auto& dot : viewBg_->subviews()) {
    // Full size is restored as well as the animations removed, since startAnimating left the dot's
    // own transform changed by its block and the repeat has no end of its own.
    dot->setTransform(ui::AffineTransform());
    dot->layer().removeAllAnimations();
  }
}

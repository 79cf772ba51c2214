/*
 * Draws a round head button under a ring picture, with two set-up paths that both run addParts and
 * then placeHead. A badge built in code takes its path in didInit; one from a layout has null
 * parts until setGuardWithFrame.
 */
#include "app/shell/views/GuardView.h"

namespace {

constexpr double kCodeHeadRatio = 71.0 / 83.0;
constexpr double kLayoutHeadRatio = 50.0 / 60.0;

}  // namespace

GuardView::GuardView(ui::Rect frame, Built built) : ui::View(frame), built_(built) {}

void GuardView::didInit() {
  ui::View::didInit();
  if (built_ != Built::InCode) return;
  setBackgroundColor(ui::Color::clear());
  addParts("guardian");
  placeHead(kCodeHeadRatio);
}

void GuardView::setGuardWithFrame(ui::Rect frame) {
  setFrame(frame);
  // The parts are made once, so a badge built in code keeps its first ring picture here.
  if (!btnGuard_) addParts("silverbg");
  placeHead(kLayoutHeadRatio);
}

// The ring goes last, over the head.
void GuardView::addParts(const char* ring) {
  btnGuard_ = foundation::make<ui::Button>(bounds());
  btnGuard_->setBackgroundImage(ui::Image::named("guardian_Bg"));
  addSubview(btnGuard_);
  imgBg_ = foundation::make<ui::ImageView>(bounds());
  imgBg_->setImage(ui::Image::named(ring));
  addSubview(imgBg_);
}

// Both offsets come from the width, as the badge's pictures are drawn for it.
void GuardView::placeHead(double ratio) {
  // Needs btnGuard_ to exist. A width of 83 with the ratio 71/83 gives a side of 71, an offset of
  // 6 on both axes and a corner radius of 35.5.
  const double width = bounds().width();
  const double side = width * ratio;
  btnGuard_->setFrame({(width - side) / 2, (width - side) / 2, side, side});
  btnGuard_->setClipsToBounds(true);
  btnGuard_->layer().setCornerRadius(side / 2);
}

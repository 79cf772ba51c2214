/*
 * Lets the user choose a sex by dragging a handle to one of two side buttons. The pan recognizer
 * on the handle drives everything: moves go through moveViewWithX, which keeps the handle between
 * the sides, and letting go passes the side reached to setSex. That starts the animations, and the
 * callback runs when the handle's return ends.
 */
#include "app/calls/SliderSelectView.h"

#include <utility>

#include "platform/ui/image.h"

SliderSelectView::SliderSelectView(ui::Rect frame, SelectSex selectSex)
    : ui::View(frame), selectSex_(std::move(selectSex)) {}

void SliderSelectView::didInit() {
  ui::View::didInit();
  setViews();
}

std::shared_ptr<ui::Button> SliderSelectView::buttonWithFrame(ui::Rect frame, int tag) {
  auto button = foundation::make<ui::Button>(frame);
  button->setTag(tag);
  button->addTarget(weakSelf<SliderSelectView>(), &SliderSelectView::buttonGroupeClicked,
                    ui::ControlEvent::TouchUpInside);
  return button;
}

// In a view of 315 by 70 the side is 70 - 2 * 10 = 50 and the handle rests at x = (315 - 50) / 2 =
// 132.5. The woman's button then starts at 10 and the man's at 255.
double SliderSelectView::centreX() const {
  const double side = bounds().height() - 2 * kMargin;
  return (bounds().width() - side) / 2;
}

void SliderSelectView::setViews() {
  const double width = bounds().width();
  const double side = bounds().height() - 2 * kMargin;
  auto background = foundation::make<ui::ImageView>(bounds());
  background->setImage(ui::Image::named("call_background"));
  addSubview(background);
  // The tags are not the sex codes: this button has tag 1, while kWoman is 2.
  btnWoman_ = buttonWithFrame({kMargin, kMargin, side, side}, 1);
  btnWoman_->setImage(ui::Image::named("call_girl"), ui::ControlState::Normal);
  btnMan_ = buttonWithFrame({width - side - kMargin, kMargin, side, side}, 2);
  btnMan_->setImage(ui::Image::named("call_man"), ui::ControlState::Normal);
  btnCenter_ = buttonWithFrame({centreX(), kMargin, side, side}, 3);
  btnCenter_->setImage(ui::Image::named("Telephone"), ui::ControlState::Normal);
  addSubview(btnWoman_);
  addSubview(btnMan_);
  // Added last so that the handle passes over the side buttons.
  addSubview(btnCenter_);
  auto pan = foundation::make<ui::PanGestureRecognizer>();
  pan->addTarget(weakSelf<SliderSelectView>(), &SliderSelectView::paningGestureReceive);
  btnCenter_->addGestureRecognizer(pan);
}

void SliderSelectView::paningGestureReceive(ui::GestureRecognizer& pan) {
  // The touch is measured inside the handle, which moves along. If the finger goes 30 to the
  // right, dx is 30; once the handle has followed, the same finger is back at startTouch_ and dx
  // is 0. So startTouch_ must stay as it was at the start.
  const ui::Point touch = pan.locationIn(btnCenter_.get());
  switch (pan.state()) {
    case ui::GestureState::Began:
      startTouch_ = touch;
      isMoving_ = true;
      moveViewWithX(0);
      return;
    case ui::GestureState::Ended: {
      if (!isMoving_) return;
      const ui::Rect handle = btnCenter_->frame();
      // With the man at 255 the handle must be past x = 250; for the woman, whose button ends at
      // 60, its right edge must be under 65.
      if (handle.minX() > btnMan_->frame().minX() - kSnap) {
        setSex(kMan);
      } else if (handle.maxX() < btnWoman_->frame().maxX() + kSnap) {
        setSex(kWoman);
      } else {
        setSex(kNoChoice);
      }
      isMoving_ = false;
      return;
    }
    case ui::GestureState::Cancelled:
      isMoving_ = false;
      return;
    default:
      if (isMoving_) moveViewWithX(touch.x - startTouch_.x);
      return;
  }
}

void SliderSelectView::moveViewWithX(double dx) {
  const ui::Rect handle = btnCenter_->frame();
  double x = handle.minX() + dx;
  if (x >= btnMan_->frame().minX()) {
    x = btnMan_->frame().minX();
  } else if (x <= btnWoman_->frame().minX()) {
    x = btnWoman_->frame().minX();
  }
  btnCenter_->setFrame({x, kMargin, handle.width(), handle.height()});
}

void SliderSelectView::setSex(int sex) {
  // Without a choice target is the woman's button, but chosen is false and it stays untouched.
  const auto target = sex == kMan ? btnMan_ : btnWoman_;
  const bool chosen = sex == kMan || sex == kWoman;
  if (chosen) {
    ui::View::animate(kPulseDuration, 0, ui::AnimationOptions::Autoreverse,
                      [target] { target->setTransform(ui::AffineTransform::scale(kPulseScale, kPulseScale)); });
  }
  std::weak_ptr<SliderSelectView> weak = weakSelf<SliderSelectView>();
  const double home = centreX();
  ui::View::animate(
      kReturnDuration,
      [this, home] {
        const ui::Rect handle = btnCenter_->frame();
        btnCenter_->setFrame({home, kMargin, handle.width(), handle.height()});
      },
      [weak, target, chosen, sex](bool) {
        auto slider = weak.lock();
        if (!slider || !chosen) return;
        if (slider->selectSex_) slider->selectSex_(sex);
        // The pulse leaves the enlarged scale set on the button, so it is put back here.
        target->setTransform(ui::AffineTransform::identity());
      });
}

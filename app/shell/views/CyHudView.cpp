/*
 * Shows a toast, a titled box or a loading panel, all built on one box kept in a shared slot
 * together with its background view. The toast and the titled box are laid out first, then pass
 * through showHud(), a delayed hidden() and takeDown(). The loading panel is put into a host view
 * instead, turns its square by a timer and stays until stopShareView(). A filled slot is what
 * counts as visible, so the slot must be emptied whenever a box goes away, or later calls are
 * dropped.
 */
#include "app/shell/views/CyHudView.h"

#include <numbers>

#include "app/shell/AppGeneral.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/shared.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

constexpr double kMargin = 10;
constexpr double kCornerRadius = 6;
constexpr double kHudTitleFontSize = 18;
constexpr double kDetailsFontSize = 14;
constexpr double kLoadingWidth = 100;
constexpr double kLoadingHeight = 90;
constexpr double kSquareSide = 25;

// The box on show and the background view it lies in: both set while a box is up.
struct Shown {
  std::shared_ptr<CyHudView> box;
  std::shared_ptr<ui::View> background;
};

Shown& shown() { return *foundation::Shared<Shown>::instance(); }

// A positive raise moves the point up: on a screen 800 high, a raise of 40 gives y = 360.
ui::Point screenCentre(double raise) {
  const ui::Rect screen = ui::Screen::main().bounds();
  return {screen.width() / 2, screen.height() / 2 - raise};
}

}  // namespace

bool CyHudView::isVisible() { return shown().box != nullptr; }

// Fills the slot when it is empty, so isVisible() is true from here on. The show methods therefore
// test isVisible() before they call this.
std::shared_ptr<CyHudView> CyHudView::shareInstance() {
  auto& box = shown().box;
  if (!box) box = foundation::make<CyHudView>(ui::Rect{0, 0, kWidth, kHeight});
  box->layer().setCornerRadius(kCornerRadius);
  box->setClipsToBounds(true);
  return box;
}

// The frame counts only when the background is made; an existing one comes back with the frame it
// has.
std::shared_ptr<ui::View> CyHudView::getBgView(ui::Rect frame) {
  auto& background = shown().background;
  if (!background) {
    background = foundation::make<ui::View>(frame);
    background->setBackgroundColor(ui::Color::clear());
    // Touches go through to the screen under the box.
    background->setUserInteractionEnabled(false);
  }
  return background;
}

std::shared_ptr<ui::Label> CyHudView::getLabelTitle() {
  // Measures the box in the slot, and makes one if there is none: a standard box 240 wide gives a
  // label 220 wide.
  auto label = foundation::make<ui::Label>(ui::Rect{kMargin, 20, shareInstance()->frame().width() - 2 * kMargin, 20});
  label->setFont(ui::Font::system(kHudTitleFontSize));
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

std::shared_ptr<ui::Label> CyHudView::getlabelDetails() {
  auto label = getLabelTitle();
  label->setFont(ui::Font::system(kDetailsFontSize));
  // Zero lifts the line limit, so the text can wrap to the height its callers measure.
  label->setNumberOfLines(0);
  return label;
}

std::shared_ptr<ui::ImageView> CyHudView::getImageView() {
  auto square = foundation::make<ui::ImageView>(ui::Rect{0, 0, kSquareSide, kSquareSide});
  square->setBackgroundColor(ui::Color::hex("7ECAFC"));
  square->layer().setCornerRadius(2);
  square->setClipsToBounds(true);
  return square;
}

void CyHudView::showMessage(std::string_view text) {
  if (isVisible() || text.empty()) return;
  auto box = shareInstance();
  box->setBackgroundColor(ui::Color::black().withAlpha(0.7));
  box->setAlpha(1);
  if (!box->labelDetails_) {
    box->labelDetails_ = getlabelDetails();
    box->addSubview(box->labelDetails_);
  }
  box->labelDetails_->setText(std::string(text));
  // Measures the text at the width it will have, then fits the box around it: text 34 high gives a
  // box 54 high, with 10 above and below.
  const double width = box->frame().width() - 2 * kMargin;
  const double height = AppGeneral::sizeAutoline(text, kDetailsFontSize, width);
  box->labelDetails_->setFrame({kMargin, kMargin, width, height});
  ui::Rect frame = box->frame();
  frame.size.height = height + 2 * kMargin;
  box->setFrame(frame);
  box->showHud();
}

void CyHudView::showTitle(std::string_view title, std::string_view details) {
  if (isVisible()) return;
  auto box = shareInstance();
  box->setBackgroundColor(ui::Color::black().withAlpha(0.5));
  box->setAlpha(1);
  if (!box->labelTitle_) {
    box->labelTitle_ = getLabelTitle();
    box->addSubview(box->labelTitle_);
  }
  box->labelTitle_->setText(std::string(title));
  if (!box->labelDetails_) {
    box->labelDetails_ = getlabelDetails();
    box->addSubview(box->labelDetails_);
  }
  box->labelDetails_->setText(std::string(details));
  const double width = box->frame().width() - 2 * kMargin;
  // The title runs from 20 to 40, so the details start at 45; if they are 34 high they end at 79,
  // and the box becomes 99 high.
  const double top = box->labelTitle_->frame().maxY() + 5;
  box->labelDetails_->setFrame({kMargin, top, width, AppGeneral::sizeAutoline(details, kDetailsFontSize, width)});
  ui::Rect frame = box->frame();
  frame.size.height = box->labelDetails_->frame().maxY() + 2 * kMargin;
  box->setFrame(frame);
  box->showHud();
}

void CyHudView::showHud() {
  auto window = ui::Application::shared().keyWindow();
  if (!window) {
    // Nowhere to show it: a box that never hides would silence every later toast.
    takeDown();
    return;
  }
  setAlpha(1);
  setCenter(screenCentre(40));
  auto background = getBgView(window->bounds());
  background->addSubview(self<CyHudView>());
  window->addSubview(background);
  window->bringSubviewToFront(background.get());
  // The delayed call is tied to this box, not to whichever is in the slot when it fires. If this
  // box is gone by then, nothing happens and a newer box keeps its full time.
  std::weak_ptr<CyHudView> weak = weakSelf<CyHudView>();
  dispatch::Queue::main().after(kShowDuration, [weak] {
    if (auto box = weak.lock()) box->hidden();
  });
}

void CyHudView::hidden() {
  auto box = self<CyHudView>();
  ui::View::animate(
      kFadeDuration, 0, ui::AnimationOptions::TransitionCrossDissolve,
      [box] {
        auto fade = foundation::make<ui::Transition>("fade");
        fade->duration = kFadeTransitionDuration;
        box->layer().addAnimation(fade, "");
      },
      [box](bool) { box->takeDown(); });
}

void CyHudView::takeDown() {
  setAlpha(0);
  if (labelTitle_) labelTitle_->removeFromSuperview();
  if (labelDetails_) labelDetails_->removeFromSuperview();
  // The parent view and the slot may hold the last references to this box, and both are dropped
  // below; this one keeps the members valid until the method returns.
  auto keepAlive = self<CyHudView>();
  // The background is reached through the box's parent, so this must come before the box itself is
  // removed.
  if (View* background = superview()) background->removeFromSuperview();
  removeFromSuperview();
  // A box taken down early (stopShareView) may have been followed by another: leave that one be.
  auto& current = shown();
  if (current.box.get() == this) {
    current.box.reset();
    current.background.reset();
  }
}

void CyHudView::startAnimationWithView(ui::View& host) { startAnimation("正在加载", host); }

void CyHudView::startAnimation(std::string_view text, ui::View& host) {
  if (isVisible()) return;
  auto box = shareInstance();
  box->setFrame({0, 0, kLoadingWidth, kLoadingHeight});
  box->imageView_ = getImageView();
  // Centres the square at (100 - 25) / 2 = 37.5. It ends at 43, so the title runs from 53 to 73 in
  // the panel's height of 90.
  box->imageView_->setFrame({(kLoadingWidth - kSquareSide) / 2, 18, kSquareSide, kSquareSide});
  box->addSubview(box->imageView_);
  box->labelTitle_ = getLabelTitle();
  box->labelTitle_->setText(std::string(text));
  box->labelTitle_->setFrame({kMargin, box->imageView_->frame().maxY() + 10, kLoadingWidth - 2 * kMargin, 20});
  // Replaces the white of getLabelTitle(), since this panel is light where the other boxes are
  // dark.
  box->labelTitle_->setTextColor(ui::Color::hex("3c3f41"));
  box->labelTitle_->setFont(ui::Font::system(15));
  box->addSubview(box->labelTitle_);
  box->setBackgroundColor(ui::Color::white(0.95, 0.85));
  box->setCenter(screenCentre(45));
  auto background = getBgView(host.bounds());
  background->addSubview(box);
  host.addSubview(background);
  // The screen under the panel waits for stopShareView().
  host.setUserInteractionEnabled(false);
  host.bringSubviewToFront(background.get());
  box->setUpTimerOpenState(true);
}

void CyHudView::stopShareView() {
  // Empties the slot first, so isVisible() is already false during the clean-up, while the local
  // copy keeps the box and background alive until the end.
  Shown taken = std::exchange(shown(), Shown{});
  if (auto& box = taken.box) {
    box->setUpTimerOpenState(false);
    if (View* background = box->superview()) {
      background->setUserInteractionEnabled(true);
      // Undoes the block that startAnimation() put on the host. The host is found through the
      // box's parents, so this has to run before any view is removed. For a toast the host is the
      // window.
      if (View* host = background->superview()) host->setUserInteractionEnabled(true);
    }
    if (box->labelTitle_) box->labelTitle_->removeFromSuperview();
    if (box->labelDetails_) box->labelDetails_->removeFromSuperview();
    if (box->imageView_) box->imageView_->removeFromSuperview();
    box->removeFromSuperview();
    box->labelTitle_.reset();
    box->labelDetails_.reset();
    box->imageView_.reset();
  }
  if (taken.background) taken.background->removeFromSuperview();
}

void CyHudView::setUpTimerOpenState(bool on) {
  // Runs for both states, so switching on again replaces the running timer instead of adding a
  // second one.
  foundation::stopTimer(timer_);
  if (!on) return;
  angle_ = 0;
  // A weak reference, because the box owns the timer and a strong one would make the two hold each
  // other.
  std::weak_ptr<CyHudView> weak = weakSelf<CyHudView>();
  timer_ = foundation::Timer::scheduled(kLoadingTick, true, [weak](foundation::Timer&) {
    if (auto box = weak.lock()) box->isAnimating();
  });
}

void CyHudView::isAnimating() {
  if (!imageView_) return;
  auto square = imageView_;
  // The rotation is an absolute angle, not a step: the first tick turns to 0 degrees, the next to
  // 10, and so on.
  const double radians = angle_ * std::numbers::pi / 180;
  std::weak_ptr<CyHudView> weak = weakSelf<CyHudView>();
  ui::View::animate(
      kLoadingTurnDuration, 0, ui::AnimationOptions::CurveLinear,
      [square, radians] { square->setTransform(ui::AffineTransform::rotation(radians)); },
      [weak](bool) {
        // The angle grows when a turn ends. A turn takes 0.01 s and ticks are 0.02 s apart, so 36
        // ticks make a full circle in about 0.72 s.
        if (auto box = weak.lock()) box->angle_ += kLoadingTurnDegrees;
      });
}

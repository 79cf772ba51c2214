/*
 * Keeps one cover and its spinner in shared state reached through running(). The first start
 * builds the pair, a further start moves the same pair to the new host, and a stop empties the
 * state so that the next start builds afresh.
 */
#include "app/shell/views/HYActivityIndicator.h"

#include "platform/foundation/shared.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/screen.h"

namespace {

struct Running {
  std::shared_ptr<ui::View> cover;
  std::shared_ptr<ui::ActivityIndicatorView> spinner;
};

Running& running() { return *foundation::Shared<Running>::instance(); }

}  // namespace

void HYActivityIndicator::startActivityAnimation(ui::View& host) { startActivityAnimation(host, false); }

void HYActivityIndicator::startActivityAnimation(ui::View& host, bool userInteractionEnable) {
  auto& [cover, spinner] = running();
  if (!spinner) {
    cover = foundation::make<ui::View>(host.bounds());
    cover->setBackgroundColor(ui::Color::clear());
    spinner = foundation::make<ui::ActivityIndicatorView>(ui::Rect{0, 0, kSpinnerSide, kSpinnerSide},
                                                         ui::ActivityIndicatorStyle::WhiteLarge);
    spinner->setColor(ui::Color::darkGray());
    // Centred on the screen, whatever the host.
    const ui::Rect screen = ui::Screen::main().bounds();
    spinner->setCenter({screen.width() / 2, screen.height() / 2 - 40});
    cover->addSubview(spinner);
  }
  host.addSubview(cover);
  spinner->startAnimating();
  // The flag is turned round: when touches may reach the host, the cover must stop taking them.
  cover->setUserInteractionEnabled(!userInteractionEnable);
}

void HYActivityIndicator::stopActivityAnimation() {
  // The shared state is emptied before the views come down, so a repeated stop finds nothing to
  // do; the local copy keeps both views alive until the method ends.
  Running taken = std::exchange(running(), Running{});
  if (!taken.spinner) return;
  // The host must be read before the cover is removed, since removal clears the superview.
  if (ui::View* host = taken.cover->superview()) host->setUserInteractionEnabled(true);
  taken.spinner->stopAnimating();
  taken.spinner->removeFromSuperview();
  taken.cover->removeFromSuperview();
}

bool HYActivityIndicator::isAnimating() {
  const auto& spinner = running().spinner;
  return spinner && spinner->superview() != nullptr;
}

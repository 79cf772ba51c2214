/*
 * Takes a warning banner through entering, holding, leaving and removal, in two kinds. The bottom
 * kind runs showNotice, showHandle and dismissWithAnimation; the drop-down kind runs showNotice
 * with a y, hiddenMessage and dismiss. Each step is started by the completion of an animation or
 * by a delayed block on the main queue. Those blocks hold the banner strongly, so the caller need
 * not keep the returned pointer.
 */
#include "app/shell/views/NoticeView.h"

#include "platform/base/dispatch.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kBannerFaded = 0.618;

std::shared_ptr<NoticeView> makeNoticeBanner(double y) {
  auto banner = foundation::make<NoticeView>(ui::Rect{0, y, ui::Screen::main().bounds().width(), NoticeView::kHeight});
  banner->setBackgroundColor(ui::Color::hex("ffe5b2"));
  return banner;
}

}  // namespace

std::shared_ptr<NoticeView> NoticeView::AddNotice(ui::View& host) {
  // Starts just below the host's lower edge, so the slide brings it in from outside.
  auto banner = makeNoticeBanner(host.bounds().height());
  banner->showNotice(host);
  return banner;
}

std::shared_ptr<NoticeView> NoticeView::AddNotice(ui::View& host, double startOrginy) {
  // This y is only a starting value; showNotice replaces it before the animation begins.
  auto banner = makeNoticeBanner(-kHeight);
  banner->showNotice(host, startOrginy);
  return banner;
}

void NoticeView::addText(const char* text) {
  const double width = ui::Screen::main().bounds().width();
  auto label = foundation::make<ui::Label>(ui::Rect{15, 0, width - 30, kHeight});
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(ui::Font::system(13));
  label->setTextColor(ui::Color::red());
  label->setText(text);
  // Each call adds another label, so a second showNotice on the same banner would lay one text
  // over the other.
  addSubview(label);
}

void NoticeView::showNotice(ui::View& host) {
  addText(kBottomText);
  host.addSubview(self<NoticeView>());
  host.bringSubviewToFront(this);
  // Read once, before the slide: in a host 600 high the banner comes to rest at y 570.
  const double h = host.bounds().height();
  auto banner = self<NoticeView>();
  ui::View::animate(
      kSlide,
      [banner, h] {
        banner->setAlpha(1);
        banner->setFrame({0, h - kHeight, banner->frame().width(), kHeight});
      },
      [banner](bool) { banner->showHandle(); });
}

// The delayed step holds the banner, so it leaves even after its screen is gone.
void NoticeView::showHandle() {
  auto banner = self<NoticeView>();
  dispatch::Queue::main().after(kBottomHold, [banner] { banner->dismissWithAnimation(true); });
}

void NoticeView::dismissWithAnimation(bool animated) {
  if (!animated) {
    removeFromSuperview();
    return;
  }
  auto banner = self<NoticeView>();
  auto host = superview();
  // With no host left there is no edge to slide to, so the banner keeps its y and only fades
  // before it is removed.
  const double bottom = host ? host->bounds().height() : frame().y();
  ui::View::animate(
      kSlide,
      [banner, bottom] {
        banner->setAlpha(kBannerFaded);
        banner->setFrame({0, bottom, banner->frame().width(), banner->frame().height()});
      },
      [banner](bool) { banner->removeFromSuperview(); });
}

void NoticeView::showNotice(ui::View& host, double startOrginy) {
  addText(kDropText);
  host.addSubview(self<NoticeView>());
  host.bringSubviewToFront(this);
  // The banner opens from zero height, and without clipping its 30-point label would show in full
  // from the start.
  setClipsToBounds(true);
  setFrame({0, startOrginy, frame().width(), 0});
  auto banner = self<NoticeView>();
  ui::View::animate(
      kSlide,
      [banner, startOrginy] {
        banner->setAlpha(1);
        banner->setFrame({0, startOrginy, banner->frame().width(), kHeight});
      },
      [banner](bool) { banner->hiddenMessage(); });
}

void NoticeView::hiddenMessage() {
  auto banner = self<NoticeView>();
  // The hold counts from the end of the opening slide, so closing begins about 0.3 + 3.6 = 3.9
  // seconds after showNotice.
  dispatch::Queue::main().after(kDropHold, [banner] { banner->dismiss(); });
}

void NoticeView::dismiss() {
  auto banner = self<NoticeView>();
  ui::View::animate(
      kSlide,
      [banner] {
        banner->setAlpha(kBannerFaded);
        const ui::Rect frame = banner->frame();
        // Closes by shrinking to zero height under a fixed top edge, which relies on the clipping
        // set in showNotice.
        banner->setFrame({frame.x(), frame.y(), frame.width(), 0});
      },
      [banner](bool) { banner->removeFromSuperview(); });
}

#include "platform/ui/progress_hud.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/run_loop.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/label.h"

namespace ui {
namespace {

constexpr double kPadding = 4;
constexpr double kProgressSide = 37;

}  // namespace

ProgressHud::ProgressHud(Rect frame)
    : View(frame),
      bezel_(foundation::make<View>()),
      indicator_(foundation::make<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge)),
      label_(foundation::make<Label>()),
      detailsLabel_(foundation::make<Label>()) {
  setOpaque(false);
  setAlpha(0);
  bezel_->setBackgroundColor(Color::black().withAlpha(0.8));
  bezel_->layer().setCornerRadius(10);
  label_->setFont(Font::boldSystem(16));
  label_->setTextColor(Color::white());
  label_->setTextAlignment(TextAlignment::Center);
  detailsLabel_->setFont(Font::boldSystem(12));
  detailsLabel_->setTextColor(Color::white());
  detailsLabel_->setTextAlignment(TextAlignment::Center);
  detailsLabel_->setNumberOfLines(0);
}

void ProgressHud::didInit() {
  View::didInit();
  addSubview(bezel_);
  addSubview(indicator_);
  addSubview(label_);
  addSubview(detailsLabel_);
  indicator_->startAnimating();
}

std::shared_ptr<ProgressHud> ProgressHud::show(View& host, bool animated) {
  auto hud = foundation::make<ProgressHud>(host.bounds());
  host.addSubview(hud);
  hud->show(animated);
  return hud;
}

void ProgressHud::setMode(ProgressHudMode mode) {
  mode_ = mode;
  if (mode == ProgressHudMode::Indeterminate) {
    indicator_->startAnimating();
  } else {
    indicator_->stopAnimating();
  }
  if (customView_) customView_->setHidden(mode != ProgressHudMode::CustomView);
  setNeedsLayout();
}

const std::string& ProgressHud::labelText() const { return label_->text(); }

void ProgressHud::setLabelText(std::string text) {
  label_->setText(std::move(text));
  setNeedsLayout();
}

const std::string& ProgressHud::detailsLabelText() const { return detailsLabel_->text(); }

void ProgressHud::setDetailsLabelText(std::string text) {
  detailsLabel_->setText(std::move(text));
  setNeedsLayout();
}

const Font& ProgressHud::labelFont() const { return label_->font(); }

void ProgressHud::setLabelFont(Font font) {
  label_->setFont(std::move(font));
  setNeedsLayout();
}

const Font& ProgressHud::detailsLabelFont() const { return detailsLabel_->font(); }

void ProgressHud::setDetailsLabelFont(Font font) {
  detailsLabel_->setFont(std::move(font));
  setNeedsLayout();
}

void ProgressHud::setMargin(double margin) {
  margin_ = margin;
  setNeedsLayout();
}

void ProgressHud::setYOffset(double offset) {
  yOffset_ = offset;
  setNeedsLayout();
}

void ProgressHud::setCustomView(std::shared_ptr<View> view) {
  if (customView_) customView_->removeFromSuperview();
  customView_ = std::move(view);
  if (customView_) {
    addSubview(customView_);
    customView_->setHidden(mode_ != ProgressHudMode::CustomView);
  }
  setNeedsLayout();
}

void ProgressHud::show(bool animated) {
  showing_ = true;
  setNeedsLayout();
  if (animated) {
    View::animate(kFadeDuration, [this] { setAlpha(1); });
  } else {
    setAlpha(1);
  }
}

void ProgressHud::hide(bool animated) {
  if (!showing_) return;
  showing_ = false;
  if (!animated) {
    setAlpha(0);
    didHide();
    return;
  }
  std::weak_ptr<ProgressHud> weak = weakSelf<ProgressHud>();
  View::animate(
      kFadeDuration, [this] { setAlpha(0); },
      [weak](bool) {
        if (auto hud = weak.lock()) hud->didHide();
      });
}

void ProgressHud::hide(bool animated, double delay) {
  std::weak_ptr<ProgressHud> weak = weakSelf<ProgressHud>();
  foundation::RunLoop::main().postAfter(delay, [weak, animated] {
    if (auto hud = weak.lock()) hud->hide(animated);
  });
}

void ProgressHud::didHide() {
  auto keepAlive = self<ProgressHud>();
  if (removeOnHide_) removeFromSuperview();
  if (auto completion = std::exchange(completion_, nullptr)) completion();
}

Rect ProgressHud::bezelFrame() const { return bezel_->frame(); }

void ProgressHud::layoutSubviews() {
  if (superview()) setFrame(superview()->bounds());
  const Rect area = bounds();
  const double maxWidth = area.width() - 4 * margin_;
  View* top = nullptr;
  if (mode_ == ProgressHudMode::Indeterminate) top = indicator_.get();
  if (mode_ == ProgressHudMode::CustomView) top = customView_.get();
  const Size topSize = top ? top->frame().size
                       : (mode_ == ProgressHudMode::Determinate || mode_ == ProgressHudMode::AnnularDeterminate)
                           ? Size{kProgressSide, kProgressSide}
                           : Size{};
  const Size labelSize = label_->text().empty() ? Size{} : label_->sizeThatFits({maxWidth, 0});
  const Size detailsSize = detailsLabel_->text().empty() ? Size{} : detailsLabel_->sizeThatFits({maxWidth, 0});
  const double width = std::max({topSize.width, std::min(labelSize.width, maxWidth), detailsSize.width});
  double height = topSize.height;
  if (labelSize.height > 0) height += (height > 0 ? kPadding : 0) + labelSize.height;
  if (detailsSize.height > 0) height += (height > 0 ? kPadding : 0) + detailsSize.height;

  const Rect box{std::round(area.midX() - width / 2 - margin_), std::round(area.midY() + yOffset_ - height / 2 - margin_),
                 width + 2 * margin_, height + 2 * margin_};
  bezel_->setFrame(box);
  double y = box.y() + margin_;
  if (top) {
    top->setFrame({box.midX() - topSize.width / 2, y, topSize.width, topSize.height});
    y += topSize.height + kPadding;
  }
  label_->setFrame({box.midX() - std::min(labelSize.width, maxWidth) / 2, y, std::min(labelSize.width, maxWidth),
                    labelSize.height});
  if (labelSize.height > 0) y += labelSize.height + kPadding;
  detailsLabel_->setFrame({box.midX() - detailsSize.width / 2, y, detailsSize.width, detailsSize.height});
}

}  // namespace ui

#include "platform/ui/banner.h"

#include "platform/base/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace ui {
namespace {

std::weak_ptr<Banner>& showing() {
  static std::weak_ptr<Banner> banner;
  return banner;
}

constexpr double kImageSide = 40;
constexpr double kInset = 12;

}  // namespace

Banner::Banner(BannerContent content)
    : View(Rect{0, 0, Screen::main().bounds().width(), kHeight}),
      content_(std::move(content)),
      imageView_(foundation::make<ImageView>()),
      titleLabel_(foundation::make<Label>()),
      detailLabel_(foundation::make<Label>()) {
  setBackgroundColor(Color::black().withAlpha(0.85));
  titleLabel_->setFont(Font::boldSystem(15));
  titleLabel_->setTextColor(Color::white());
  titleLabel_->setText(content_.title);
  detailLabel_->setFont(Font::system(13));
  detailLabel_->setTextColor(Color::white());
  detailLabel_->setText(content_.detail);
  imageView_->setImage(content_.image);
}

void Banner::didInit() {
  View::didInit();
  addSubview(imageView_);
  addSubview(titleLabel_);
  addSubview(detailLabel_);
  auto tap = foundation::make<TapGestureRecognizer>();
  std::weak_ptr<Banner> weak = weakSelf<Banner>();
  tap->addAction([weak](GestureRecognizer&) {
    if (auto banner = weak.lock()) banner->onTap();
  });
  addGestureRecognizer(tap);
}

std::shared_ptr<Banner> Banner::show(BannerContent content) {
  auto window = Application::shared().keyWindow();
  if (!window) return nullptr;
  if (auto old = showing().lock()) old->removeFromSuperview();
  auto banner = foundation::make<Banner>(std::move(content));
  Rect frame = banner->frame();
  frame.size.width = window->bounds().width();
  frame.origin.y = -kHeight;
  banner->setFrame(frame);
  window->addSubview(banner);
  showing() = banner;
  View::animate(kSlideDuration, [&] {
    Rect shown = banner->frame();
    shown.origin.y = 0;
    banner->setFrame(shown);
  });
  std::weak_ptr<Banner> weak = banner;
  foundation::RunLoop::main().postAfter(kSlideDuration + banner->content_.seconds, [weak] {
    if (auto strong = weak.lock()) strong->hide();
  });
  return banner;
}

std::shared_ptr<Banner> Banner::current() {
  auto banner = showing().lock();
  return banner && banner->superview() ? banner : nullptr;
}

void Banner::hide() {
  if (hiding_ || !superview()) return;
  hiding_ = true;
  std::weak_ptr<Banner> weak = weakSelf<Banner>();
  View::animate(
      kSlideDuration,
      [this] {
        Rect hidden = frame();
        hidden.origin.y = -kHeight;
        setFrame(hidden);
      },
      [weak](bool) {
        if (auto banner = weak.lock()) banner->removeFromSuperview();
      });
}

void Banner::onTap() {
  auto keepAlive = self<Banner>();
  if (content_.onTap) content_.onTap(content_.userInfo);
  hide();
}

void Banner::layoutSubviews() {
  const Rect area = bounds();
  const bool hasImage = content_.image != nullptr;
  imageView_->setFrame({kInset, (area.height() - kImageSide) / 2, hasImage ? kImageSide : 0, kImageSide});
  const double textX = hasImage ? kInset * 2 + kImageSide : kInset;
  const double textWidth = area.width() - textX - kInset;
  titleLabel_->setFrame({textX, 12, textWidth, 18});
  detailLabel_->setFrame({textX, 34, textWidth, 18});
}

}  // namespace ui

#include "platform/ui/feedback_view_controller.h"

#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_view.h"

namespace ui {

namespace {

constexpr double kPageMargin = 15;
constexpr double kCloseWidth = 60;
constexpr double kPageHeight = 160;

}  // namespace

void FeedbackViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  const double width = Screen::main().bounds().width();
  view()->setBackgroundColor(Color::white());

  auto bar = foundation::make<View>(Rect{0, Screen::kStatusBarHeight, width, Screen::kNavigationBarHeight});
  title_ = foundation::make<Label>(Rect{kCloseWidth, 0, width - 2 * kCloseWidth, Screen::kNavigationBarHeight});
  title_->setText(kTitle);
  title_->setFont(Font::boldSystem(17));
  title_->setTextColor(Color::hex("333333"));
  title_->setTextAlignment(TextAlignment::Center);
  bar->addSubview(title_);
  if (modalStyle_) {
    close_ = foundation::make<Button>(Rect{0, 0, kCloseWidth, Screen::kNavigationBarHeight});
    close_->setTitle(kCloseTitle);
    close_->setTitleColor(Color::hex("007aff"));
    close_->titleLabel().setFont(Font::system(16));
    close_->addTarget(weakSelf<FeedbackViewController>(), &FeedbackViewController::close, ControlEvent::TouchUpInside);
    bar->addSubview(close_);
  }
  view()->addSubview(bar);

  const double top = Screen::kStatusBarHeight + Screen::kNavigationBarHeight + kPageMargin;
  page_ = foundation::make<TextView>(Rect{kPageMargin, top, width - 2 * kPageMargin, kPageHeight});
  page_->setFont(Font::system(15));
  view()->addSubview(page_);
}

void FeedbackViewController::close() { dismissViewController(true); }

}  // namespace ui

/*
 * Runs an endless paged slider by putting a copy of the last item before the first and a copy of
 * the first after the last. didInit() creates the scroll view and listens for the two timer
 * notifications; setupViews() then fills in the pages and starts the timer. Timer ticks and
 * finished drags both end in settlePage(), which jumps from a copy to the real page and updates
 * the page indicator.
 */
#include "app/shell/views/SliderView.h"

#include <cmath>

#include "platform/foundation/notification_center.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kNoticeRowHeight = 32;

}  // namespace

SliderView::SliderView(ui::Rect frame) : ui::View(frame) {}

// The page indicator depends on withClicked_, not on the callback, so an empty function still gets
// one.
SliderView::SliderView(ui::Rect frame, std::function<void()> sliderClicked)
    : ui::View(frame), sliderClicked_(std::move(sliderClicked)), withClicked_(true) {}

// The observers were registered under this pointer, so they have to be removed before it becomes
// invalid.
SliderView::~SliderView() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  foundation::stopTimer(timer_);
}

void SliderView::didInit() {
  ui::View::didInit();
  slideContainerView_ = foundation::make<ui::ScrollView>(bounds());
  slideContainerView_->setPagingEnabled(true);
  slideContainerView_->setDelegate(weakSelf<SliderView>());
  addSubview(slideContainerView_);
  if (withClicked_) {
    pageControl_ = foundation::make<ui::PageControl>(
        ui::Rect{0, bounds().height() - 30, ui::Screen::main().bounds().width(), 30});
    addSubview(pageControl_);
    bringSubviewToFront(pageControl_.get());
  }
  std::weak_ptr<SliderView> weak = weakSelf<SliderView>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(this, kRestartNotification, [weak](const foundation::Notification&) {
    if (auto slider = weak.lock()) slider->reStartTimer();
  });
  center.addObserver(this, kCloseNotification, [weak](const foundation::Notification&) {
    if (auto slider = weak.lock()) slider->closeTimer();
  });
}

// Items A, B, C become the pages C, A, B, C, A, and the offset of one width puts the real A in
// view. The indicator counts only the three real items.
void SliderView::setupViews(const std::vector<foundation::Value>& items) {
  for (const auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  if (items.empty()) return;
  focusNews_ = items;
  focusNews_.insert(focusNews_.begin(), items.back());
  focusNews_.push_back(items.front());

  const ui::Rect b = bounds();
  slideContainerView_->setFrame(b);
  const auto target = weakSelf<SliderView>();
  for (std::size_t k = 0; k < focusNews_.size(); ++k) {
    auto button = foundation::make<ui::Button>(ui::Rect{static_cast<double>(k) * b.width(), 0, b.width(), b.height()});
    button->setTag(static_cast<int>(k));
    button->addTarget(target, &SliderView::buttonHandler, ui::ControlEvent::TouchUpInside);
    buttons_.push_back(button);
    slideContainerView_->addSubview(button);
  }
  slideContainerView_->setContentSize({static_cast<double>(focusNews_.size()) * b.width(), b.height()});
  slideContainerView_->setContentOffset({b.width(), 0});
  if (pageControl_) pageControl_->setNumberOfPages(static_cast<int>(items.size()));
  // A single item yields three identical pages, so there is nothing to advance to.
  if (items.size() > 1) reStartTimer();
}

// setupViews() has to run first: it replaces the buttons, so icons and labels are added to fresh
// ones. With an icon 20 points wide on a 320-point screen the label runs from 40 to 315.
void SliderView::setNotification(const std::vector<foundation::Value>& items) {
  setupViews(items);
  const double screenWidth = ui::Screen::main().bounds().width();
  for (const auto& button : buttons_) {
    button->setBackgroundColor(ui::Color::white());
    auto icon = ui::Image::named("radio.png");
    // Read before the icon is moved into its view; a missing icon counts as zero size.
    const ui::Size size = icon ? icon->size() : ui::Size{};
    auto iconView = foundation::make<ui::ImageView>(ui::Rect{15, (kNoticeRowHeight - size.height) / 2, size.width, size.height});
    iconView->setImage(std::move(icon));
    button->addSubview(iconView);
    const double right = iconView->frame().maxX();
    auto label = foundation::make<ui::Label>(ui::Rect{right + 5, 0, screenWidth - right - 10, kNoticeRowHeight});
    label->setFont(ui::Font::system(12));
    label->setTextColor(ui::Color::hex("4c4c4c"));
    button->addSubview(label);
  }
}

// Stops the old timer first, so repeated calls leave one timer running and begin a full interval
// again.
void SliderView::reStartTimer() {
  closeTimer();
  std::weak_ptr<SliderView> weak = weakSelf<SliderView>();
  timer_ = foundation::Timer::scheduled(kTickSeconds, true, [weak](foundation::Timer&) {
    if (auto slider = weak.lock()) slider->scrollTimer();
  });
}

void SliderView::closeTimer() { foundation::stopTimer(timer_); }

// settlePage() follows animate() directly instead of waiting for its end, so it relies on the
// block having already set the new offset.
void SliderView::scrollTimer() {
  std::weak_ptr<ui::ScrollView> container = slideContainerView_;
  ui::View::animate(kTickSlide, [container] {
    auto view = container.lock();
    if (!view) return;
    const ui::Point offset = view->contentOffset();
    view->setContentOffset({offset.x + view->frame().width(), offset.y});
  });
  settlePage();
}

void SliderView::didEndDecelerating(ui::ScrollView&) {
  settlePage();
  reStartTimer();
}

// With three items there are five pages. At width 320, page 0 (the copy of C) jumps to 3 * 320 =
// 960, and page 4 (the copy of A) jumps to 320. The offset is then read again, because the jump
// changed it, and 1 is subtracted for the leading copy: page 3 lights dot 2. A page below 0, from
// pulling past the start, is treated like page 0.
void SliderView::settlePage() {
  const double width = slideContainerView_->frame().width();
  if (width <= 0 || focusNews_.empty()) return;
  const auto pages = static_cast<int>(focusNews_.size());
  const int page = static_cast<int>(std::floor(slideContainerView_->contentOffset().x / width));
  if (page <= 0) {
    slideContainerView_->setContentOffset({(pages - 2) * width, 0});
  } else if (page >= pages - 1) {
    slideContainerView_->setContentOffset({width, 0});
  }
  const int shown = static_cast<int>(std::floor(slideContainerView_->contentOffset().x / width));
  if (pageControl_) pageControl_->setCurrentPage(shown - 1);
}

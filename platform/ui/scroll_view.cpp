#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/base/run_loop.h"
#include "platform/ui/pull_to_refresh.h"

namespace ui {

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size) {
  contentSize_ = size;
  setNeedsLayout();
}

void ScrollView::tellDidScroll() {
  if (auto delegate = scrollDelegate_.lock()) delegate->didScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  auto keepAlive = self<ScrollView>();
  if (offset != contentOffset()) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    tellDidScroll();
  }
  if (!animated) return;
  std::weak_ptr<ScrollView> weak = weakSelf<ScrollView>();
  foundation::RunLoop::main().postAfter(kScrollAnimationDuration, [weak] {
    auto scroll = weak.lock();
    if (!scroll) return;
    if (auto delegate = scroll->scrollDelegate_.lock()) delegate->didEndScrollingAnimation(*scroll);
  });
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  const Point minimum = minimumContentOffset();
  return {std::max(minimum.x, contentSize_.width + contentInset_.right - bounds().width()),
          std::max(minimum.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

Point ScrollView::clampedOffset(Point offset) const {
  const Point low = minimumContentOffset();
  const Point high = maximumContentOffset();
  return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  // The visible part is what the content insets (a keyboard's, say) leave of the bounds.
  Point offset = contentOffset();
  const Rect b = bounds();
  const EdgeInsets in = contentInset_;
  if (rect.maxY() > offset.y + b.height() - in.bottom) offset.y = rect.maxY() - b.height() + in.bottom;
  if (rect.minY() < offset.y + in.top) offset.y = rect.minY() - in.top;
  if (rect.maxX() > offset.x + b.width() - in.right) offset.x = rect.maxX() - b.width() + in.right;
  if (rect.minX() < offset.x + in.left) offset.x = rect.minX() - in.left;
  setContentOffset(clampedOffset(offset), animated);
}

void ScrollView::setZoomScale(double scale, bool /*animated*/) {
  auto keepAlive = self<ScrollView>();
  auto delegate = scrollDelegate_.lock();
  auto zooming = delegate ? delegate->viewForZooming(*this) : nullptr;
  if (!zooming) return;
  zoomScale_ = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
  zooming->setTransform(AffineTransform::scale(zoomScale_, zoomScale_));
  const Size scaled{zooming->bounds().width() * zoomScale_, zooming->bounds().height() * zoomScale_};
  zooming->setCenter({scaled.width / 2, scaled.height / 2});
  contentSize_ = scaled;
  setNeedsLayout();
  delegate->didZoom(*this);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const Size visible = bounds().size;
  setZoomScale(std::min(visible.width / rect.width(), visible.height / rect.height()), animated);
  const Point middle = rect.center();
  setContentOffset(clampedOffset({middle.x * zoomScale_ - visible.width / 2, middle.y * zoomScale_ - visible.height / 2}));
}

PullToRefresh& ScrollView::refresh() {
  if (!refresh_) refresh_ = std::make_unique<PullToRefresh>(*this);
  return *refresh_;
}

void ScrollView::simulateDrag(Point translation) {
  if (!scrollEnabled_) return;
  auto keepAlive = self<ScrollView>();
  auto delegate = scrollDelegate_.lock();
  dragging_ = true;
  if (delegate) delegate->willBeginDragging(*this);
  Point offset = contentOffset();
  offset.y -= translation.y;
  offset.x -= translation.x;
  // Without bouncing the content stops at its ends.
  const bool vertical = contentSize_.height > bounds().height() || alwaysBounceVertical_;
  if (!bounces_ || !vertical) offset = clampedOffset(offset);
  Rect b = bounds();
  b.origin = offset;
  setBounds(b);
  tellDidScroll();
  dragging_ = false;
  Point settled = clampedOffset(offset);
  if (pagingEnabled_ && bounds().width() > 0) {
    settled.x = std::round(settled.x / bounds().width()) * bounds().width();
  }
  const bool decelerate = settled != offset;
  if (delegate = scrollDelegate_.lock(); delegate) delegate->didEndDragging(*this, decelerate);
  if (refresh_) refresh_->dragEnded();
  if (!decelerate) return;
  b = bounds();
  b.origin = settled;
  setBounds(b);
  tellDidScroll();
  if (delegate = scrollDelegate_.lock(); delegate) delegate->didEndDecelerating(*this);
}

}  // namespace ui

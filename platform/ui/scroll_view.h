#pragma once

#include <memory>

#include "platform/ui/pull_to_refresh.h"
#include "platform/ui/view.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void didScroll(ScrollView&) {}
  virtual void willBeginDragging(ScrollView&) {}
  virtual void didEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void didEndDecelerating(ScrollView&) {}
  virtual void didEndScrollingAnimation(ScrollView&) {}
  // The subview that zooming scales; null: the scroll view does not zoom.
  virtual std::shared_ptr<View> viewForZooming(ScrollView&) { return nullptr; }
  virtual void didZoom(ScrollView&) {}
};

// A view whose bounds origin is the content offset. Programmatic offsets are taken as given;
// a drag by the user may pull past the ends (rubber band) and settles back inside the inset
// content, which is where pull-to-refresh looks. Automatic inset adjustment is not done:
// screens set their insets. An animated offset change lands at once and reports the end of
// the scrolling animation 0.3 s later. Main thread only.
class ScrollView : public View {
  FOUNDATION_CLASS(ScrollView)

 public:
  static constexpr double kScrollAnimationDuration = 0.3;

  explicit ScrollView(Rect frame = {});
  ~ScrollView() override;

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets insets) { contentInset_ = insets; }
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets insets) { indicatorInsets_ = insets; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool bounce) { alwaysBounceVertical_ = bounce; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
  // Whether a touch waits a moment to tell a drag from a tap before reaching the content.
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
  bool isDragging() const { return dragging_; }

  // Zooming scales the delegate's zooming view by a transform whose frame keeps its origin at
  // the content's origin; the content size follows the scaled view. An animated zoom lands at
  // once (and is recorded as a change like any other).
  double minimumZoomScale() const { return minimumZoomScale_; }
  void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
  double maximumZoomScale() const { return maximumZoomScale_; }
  void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
  bool bouncesZoom() const { return bouncesZoom_; }
  void setBouncesZoom(bool bounces) { bouncesZoom_ = bounces; }
  double zoomScale() const { return zoomScale_; }
  // Clamped to the minimum and maximum; nothing without a zooming view.
  void setZoomScale(double scale, bool animated = false);
  // Zooms so that `rect` (in the zooming view's own coordinates) fills the bounds as far as the
  // scale limits allow, centred on the rectangle.
  void zoomToRect(const Rect& rect, bool animated);

  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }

  // The offsets a drag settles within: the content with its insets.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  Point clampedOffset(Point offset) const;
  // Scrolls the least that shows `rect` (content coordinates), clamped.
  void scrollRectToVisible(const Rect& rect, bool animated);

  // Pull-down and pull-up refreshing, made on first use.
  PullToRefresh& refresh();
  bool hasRefresh() const { return refresh_ != nullptr; }

  // Test side: a finger drags the content by `translation` (dragging up, a negative y, moves
  // the offset down the content) and lets go: willBeginDragging, didScroll, didEndDragging,
  // then, when it was pulled past an end or paging, the settling: didScroll and
  // didEndDecelerating.
  void simulateDrag(Point translation);

 private:
  void tellDidScroll();

  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets indicatorInsets_;
  std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
  std::unique_ptr<PullToRefresh> refresh_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  bool scrollsToTop_ = true;
  bool delaysContentTouches_ = true;
  bool dragging_ = false;
  double minimumZoomScale_ = 1;
  double maximumZoomScale_ = 1;
  double zoomScale_ = 1;
  bool bouncesZoom_ = true;
};

}  // namespace ui

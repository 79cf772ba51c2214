#include "platform/ui/pull_to_refresh.h"

#include "platform/ui/scroll_view.h"

namespace ui {

void PullToRefresh::addHeader(std::function<void()> action) { headerAction_ = std::move(action); }

void PullToRefresh::addFooter(std::function<void()> action) {
  footerAction_ = std::move(action);
  footerHidden_ = false;
}

void PullToRefresh::removeHeader() {
  headerAction_ = nullptr;
  headerRefreshing_ = false;
}

void PullToRefresh::removeFooter() {
  footerAction_ = nullptr;
  footerRefreshing_ = false;
}

void PullToRefresh::headerBeginRefreshing() {
  if (!headerAction_ || headerRefreshing_) return;
  headerRefreshing_ = true;
  auto action = headerAction_;  // the action may remove the header
  action();
}

void PullToRefresh::footerBeginRefreshing() {
  if (!footerAction_ || footerRefreshing_ || footerHidden_) return;
  footerRefreshing_ = true;
  auto action = footerAction_;
  action();
}

void PullToRefresh::dragEnded() {
  const double y = scroll_.contentOffset().y;
  if (y <= scroll_.minimumContentOffset().y - kTriggerDistance) {
    headerBeginRefreshing();
  } else if (y >= scroll_.maximumContentOffset().y + kTriggerDistance) {
    footerBeginRefreshing();
  }
}

}  // namespace ui

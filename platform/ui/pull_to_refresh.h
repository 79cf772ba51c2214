#pragma once

#include <functional>
#include <memory>

namespace ui {

class ScrollView;
class View;

// Pull-to-refresh on a scroll view: a header shown when the content is pulled down past its
// top by kTriggerDistance, and a footer when pulled up past its end. Letting go there starts
// refreshing and calls the action once; it runs until ended. Owned by its scroll view.
// Main thread only.
class PullToRefresh {
 public:
  static constexpr double kTriggerDistance = 54;

  explicit PullToRefresh(ScrollView& scroll) : scroll_(scroll) {}

  void addHeader(std::function<void()> action);
  void addFooter(std::function<void()> action);
  void removeHeader();
  void removeFooter();
  bool hasHeader() const { return static_cast<bool>(headerAction_); }
  bool hasFooter() const { return static_cast<bool>(footerAction_); }
  bool isFooterHidden() const { return footerHidden_; }
  void setFooterHidden(bool hidden) { footerHidden_ = hidden; }

  // Starts as if pulled: the action runs unless already refreshing.
  void headerBeginRefreshing();
  void footerBeginRefreshing();
  void headerEndRefreshing() { headerRefreshing_ = false; }
  void footerEndRefreshing() { footerRefreshing_ = false; }
  bool isHeaderRefreshing() const { return headerRefreshing_; }
  bool isFooterRefreshing() const { return footerRefreshing_; }

  // The scroll view reports the offset at which a drag let go.
  void dragEnded();

 private:
  ScrollView& scroll_;  // Not owned: the scroll view owns this.
  std::function<void()> headerAction_;
  std::function<void()> footerAction_;
  bool headerRefreshing_ = false;
  bool footerRefreshing_ = false;
  bool footerHidden_ = false;
};

}  // namespace ui

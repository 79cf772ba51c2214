#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/view_controller.h"

namespace ui {

class PageViewController;

enum class PageViewTransitionStyle { PageCurl, Scroll };
enum class PageViewNavigationOrientation { Horizontal, Vertical };
enum class PageViewSpineLocation { None, Min, Mid, Max };
enum class PageViewNavigationDirection { Forward, Reverse };

class PageViewControllerDataSource {
 public:
  virtual ~PageViewControllerDataSource() = default;
  // The page before or after `page`; null at that end.
  virtual std::shared_ptr<ViewController> viewControllerBefore(PageViewController&, ViewController& /*page*/) {
    return nullptr;
  }
  virtual std::shared_ptr<ViewController> viewControllerAfter(PageViewController&, ViewController& /*page*/) {
    return nullptr;
  }
};

class PageViewControllerDelegate {
 public:
  virtual ~PageViewControllerDelegate() = default;
  virtual void willTransitionTo(PageViewController&, const std::vector<std::shared_ptr<ViewController>>& /*pending*/) {}
  // After a swipe by the user settles; `completed` when the new page stays.
  virtual void didFinishAnimating(PageViewController&, bool /*finished*/,
                                  const std::vector<std::shared_ptr<ViewController>>& /*previous*/, bool /*completed*/) {}
};

// Pages one screen at a time: the shown page is a child whose view fills this view. The user
// swipes to the data source's neighbours; setViewControllers() jumps without asking it.
// Main thread only.
class PageViewController : public ViewController {
  FOUNDATION_CLASS(PageViewController)

 public:
  explicit PageViewController(PageViewTransitionStyle style = PageViewTransitionStyle::PageCurl,
                              PageViewNavigationOrientation orientation = PageViewNavigationOrientation::Horizontal,
                              PageViewSpineLocation spine = PageViewSpineLocation::Min);

  PageViewTransitionStyle transitionStyle() const { return style_; }
  PageViewNavigationOrientation navigationOrientation() const { return orientation_; }
  PageViewSpineLocation spineLocation() const { return spine_; }

  void setDataSource(std::weak_ptr<PageViewControllerDataSource> source) { dataSource_ = std::move(source); }
  void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // Shows the first of `pages` (a scrolling pager shows one page at a time).
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> pages, PageViewNavigationDirection direction,
                          bool animated, std::function<void(bool)> completion = {});
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return pages_; }

  void viewDidLayoutSubviews();

  // ---- Test side ----
  // A finger swipes to the next (Forward) or previous page and lets go: the delegate hears of
  // the pending page, the page is shown, then the delegate hears the animation ended. False
  // at an end (the data source has no page there).
  bool simulateSwipe(PageViewNavigationDirection direction);

 private:
  void show(std::shared_ptr<ViewController> page);

  PageViewTransitionStyle style_;
  PageViewNavigationOrientation orientation_;
  PageViewSpineLocation spine_;
  std::weak_ptr<PageViewControllerDataSource> dataSource_;
  std::weak_ptr<PageViewControllerDelegate> delegate_;
  std::vector<std::shared_ptr<ViewController>> pages_;
};

}  // namespace ui

#include "platform/ui/page_view_controller.h"

#include <utility>

#include "platform/ui/view.h"

namespace ui {

PageViewController::PageViewController(PageViewTransitionStyle style, PageViewNavigationOrientation orientation,
                                       PageViewSpineLocation spine)
    : style_(style), orientation_(orientation), spine_(spine) {}

void PageViewController::show(std::shared_ptr<ViewController> page) {
  for (const auto& old : pages_) {
    if (old == page) continue;
    old->view()->removeFromSuperview();
    old->removeFromParentViewController();
  }
  pages_.clear();
  if (!page) return;
  pages_.push_back(page);
  addChildViewController(page);
  const auto& root = view();
  page->view()->setFrame(root->bounds());
  page->view()->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  root->addSubview(page->view());
}

void PageViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> pages,
                                            PageViewNavigationDirection /*direction*/, bool /*animated*/,
                                            std::function<void(bool)> completion) {
  show(pages.empty() ? nullptr : pages.front());
  if (completion) completion(true);
}

bool PageViewController::simulateSwipe(PageViewNavigationDirection direction) {
  auto keepAlive = self<PageViewController>();
  auto source = dataSource_.lock();
  if (!source || pages_.empty()) return false;
  auto current = pages_.front();
  auto next = direction == PageViewNavigationDirection::Forward ? source->viewControllerAfter(*this, *current)
                                                                : source->viewControllerBefore(*this, *current);
  if (!next) return false;
  auto delegate = delegate_.lock();
  if (delegate) delegate->willTransitionTo(*this, {next});
  show(next);
  if (delegate) delegate->didFinishAnimating(*this, true, {current}, true);
  return true;
}

}  // namespace ui

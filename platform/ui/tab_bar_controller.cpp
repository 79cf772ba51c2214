#include "platform/ui/tab_bar_controller.h"

#include <algorithm>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"

namespace ui {
namespace {

Rect barFrame(const Rect& bounds) {
  return {0, bounds.height() - Screen::kTabBarHeight, bounds.width(), Screen::kTabBarHeight};
}

}  // namespace

TabBarController::TabBarController() : tabBar_(foundation::make<TabBar>(barFrame(Screen::main().bounds()))) {}

void TabBarController::didInit() {
  ViewController::didInit();
  std::weak_ptr<TabBarController> weak = weakSelf<TabBarController>();
  tabBar_->setTapHandler([weak](size_t index) {
    if (auto tabs = weak.lock()) tabs->selectByUser(index);
  });
}

void TabBarController::loadView() {
  auto container = foundation::make<View>(Screen::main().bounds());
  setView(container);
  tabBar_->setFrame(barFrame(container->bounds()));
  tabBar_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
  container->addSubview(tabBar_);
  showSelected();
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
  if (auto selected = selectedViewController()) return {selected};
  return {};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
  auto keepAlive = self<TabBarController>();
  std::erase(controllers, nullptr);
  const bool visible = isOnScreen();
  auto old = selectedViewController();
  if (visible && old) old->beginAppearanceTransition(false, false);
  for (const auto& tab : tabs_) {
    if (std::find(controllers.begin(), controllers.end(), tab) == controllers.end()) {
      if (tab->isViewLoaded()) tab->view()->removeFromSuperview();
      tab->removeFromParentViewController();
    }
  }
  tabs_ = std::move(controllers);
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (const auto& tab : tabs_) {
    addChildViewController(tab);
    items.push_back(tab->tabBarItem());
  }
  tabBar_->setItems(std::move(items));
  selected_ = 0;
  auto now = selectedViewController();
  if (visible && now) now->beginAppearanceTransition(true, false);
  showSelected();
  if (visible && old) old->endAppearanceTransition();
  if (visible && now) now->endAppearanceTransition();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::setSelectedViewController(const ViewController* controller) {
  auto at = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& tab) { return tab.get() == controller; });
  if (at != tabs_.end()) setSelectedIndex(static_cast<size_t>(at - tabs_.begin()));
}

void TabBarController::setSelectedIndex(size_t index) {
  if (index >= tabs_.size()) return;
  auto keepAlive = self<TabBarController>();
  if (index == selected_) {
    showSelected();
    return;
  }
  const bool visible = isOnScreen();
  auto old = selectedViewController();
  auto now = tabs_[index];
  if (visible) {
    old->beginAppearanceTransition(false, false);
    now->beginAppearanceTransition(true, false);
  }
  selected_ = index;
  showSelected();
  if (visible) {
    old->endAppearanceTransition();
    now->endAppearanceTransition();
  }
}

bool TabBarController::selectByUser(size_t index) {
  if (index >= tabs_.size()) return false;
  auto keepAlive = self<TabBarController>();
  auto candidate = tabs_[index];
  if (auto delegate = delegate_.lock(); delegate && !delegate->shouldSelect(*this, *candidate)) return false;
  setSelectedIndex(index);
  if (auto delegate = delegate_.lock()) delegate->didSelect(*this, *candidate);
  return true;
}

void TabBarController::showSelected() {
  tabBar_->setSelectedIndex(selected_ < tabs_.size() ? static_cast<int>(selected_) : -1);
  updateTabBarVisibility();
  if (!isViewLoaded()) return;
  const auto& container = view();
  for (const auto& tab : tabs_) {
    if (tab->isViewLoaded() && tab->view()->superview() == container.get() && tab != selectedViewController()) {
      tab->view()->removeFromSuperview();
    }
  }
  if (auto selected = selectedViewController()) {
    const auto& tabView = selected->view();
    tabView->setFrame(container->bounds());
    tabView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    if (tabView->superview() != container.get()) container->insertSubviewBelow(tabView, tabBar_.get());
  }
}

void TabBarController::updateTabBarVisibility() {
  bool hidden = false;
  if (auto navigation = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
    const auto& stack = navigation->viewControllers();
    hidden = std::any_of(stack.begin() + (stack.empty() ? 0 : 1), stack.end(),
                         [](const auto& c) { return c->hidesBottomBarWhenPushed(); });
  }
  tabBar_->setHidden(hidden);
}

}  // namespace ui

#pragma once

#include <memory>
#include <vector>

#include "platform/ui/tab_bar.h"
#include "platform/ui/view_controller.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  // Asked for taps on the bar only, not for setSelectedIndex().
  virtual bool shouldSelect(TabBarController&, ViewController&) { return true; }
  virtual void didSelect(TabBarController&, ViewController&) {}
};

// Screens side by side, one shown at a time, chosen on the tab bar at (0, height - 49,
// width, 49). The bar hides while the selected tab shows a pushed screen that hides the bottom
// bar. Owns its screens. Main thread only.
class TabBarController : public ViewController {
  FOUNDATION_CLASS(TabBarController)

 public:
  TabBarController();
  void didInit() override;

  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
  // Selects without asking the delegate.
  void setSelectedIndex(size_t index);
  size_t selectedIndex() const { return selected_; }
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const ViewController* controller);
  // A tap on the bar: the delegate's shouldSelect, then the selection and didSelect. False when
  // refused or out of range.
  bool selectByUser(size_t index);

  TabBar& tabBar() { return *tabBar_; }
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

  // Hides the bar while the selected navigation stack shows a screen pushed with
  // hidesBottomBarWhenPushed; navigation controllers call it when their stack changes.
  void updateTabBarVisibility();
  void loadView() override;

 protected:
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  void showSelected();

  std::vector<std::shared_ptr<ViewController>> tabs_;
  size_t selected_ = 0;
  std::shared_ptr<TabBar> tabBar_;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui

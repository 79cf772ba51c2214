#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/view_controller.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShow(NavigationController&, ViewController&, bool /*animated*/) {}
  virtual void didShow(NavigationController&, ViewController&, bool /*animated*/) {}
};

// A stack of screens under a navigation bar (0, 20, width, 44). The stack owns its screens;
// the top one's view fills the container. Pushing or popping changes the stack at once; an
// animated transition ends 0.35 s later, and a screen taken off is released then. A transition
// still running when the next begins is finished first. The edge-swipe back gesture pops when
// it may begin: its delegate's shouldBegin, else at least two screens. Main thread only.
class NavigationController : public ViewController {
  FOUNDATION_CLASS(NavigationController)

 public:
  static constexpr double kTransitionDuration = 0.35;

  explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
  void didInit() override;
  ~NavigationController() override;

  void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  // The screen taken off, or null at the root.
  std::shared_ptr<ViewController> popViewController(bool animated);
  // The screens taken off above `controller` (nothing when it is not on the stack).
  std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top screen, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;

  NavigationBar& navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated);
  const std::shared_ptr<ScreenEdgePanGestureRecognizer>& interactivePopGestureRecognizer() const {
    return popGesture_;
  }
  void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The tab bar shows the root screen's item.
  std::shared_ptr<TabBarItem> tabBarItem() override;
  void loadView() override;

 protected:
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  struct Transition;
  void replaceStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated);
  void finishTransition();
  void installTopView();
  // The top screen's scroll insets for the bar as it now shows.
  void adjustTopScrollInsets(ViewController& top);
  void syncBar();
  void onPopGesture();

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<ScreenEdgePanGestureRecognizer> popGesture_;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
  std::unique_ptr<Transition> transition_;
  bool barHidden_ = false;
};

}  // namespace ui

#include "platform/ui/navigation_controller.h"

#include <algorithm>

#include "platform/base/run_loop.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view.h"

namespace ui {

// A change of the top screen on its way: the screens it took off stay alive until it ends.
struct NavigationController::Transition {
  unsigned id = 0;
  std::shared_ptr<ViewController> from;
  std::shared_ptr<ViewController> to;
  std::vector<std::shared_ptr<ViewController>> removed;
  bool animated = false;
  bool visible = false;
};

namespace {
unsigned nextTransitionId = 0;
}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : bar_(foundation::make<NavigationBar>(
          Rect{0, Screen::kStatusBarHeight, Screen::main().bounds().width(), Screen::kNavigationBarHeight})),
      popGesture_(foundation::make<ScreenEdgePanGestureRecognizer>()) {
  if (root) stack_.push_back(std::move(root));
}

void NavigationController::didInit() {
  ViewController::didInit();
  std::weak_ptr<NavigationController> weak = weakSelf<NavigationController>();
  bar_->setBackAction([weak] {
    if (auto navigation = weak.lock()) navigation->popViewController(true);
  });
  popGesture_->addAction([weak](GestureRecognizer& gesture) {
    auto navigation = weak.lock();
    if (navigation && gesture.state() == GestureState::Began) navigation->onPopGesture();
  });
  auto initial = std::move(stack_);
  stack_.clear();
  replaceStack(std::move(initial), false);
}

NavigationController::~NavigationController() = default;

void NavigationController::onPopGesture() { popViewController(true); }

NavigationBar& NavigationController::navigationBar() { return *bar_; }

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  bar_->setHidden(hidden);
  if (const auto top = topViewController()) adjustTopScrollInsets(*top);
}

void NavigationController::adjustTopScrollInsets(ViewController& top) {
  const bool underBar = !barHidden_ && (bar_->isTranslucent() || top.extendedLayoutIncludesOpaqueBars()) &&
                        (static_cast<unsigned>(top.edgesForExtendedLayout()) & static_cast<unsigned>(RectEdge::Top)) != 0;
  top.adjustScrollViewInsets(underBar ? Screen::kStatusBarHeight + Screen::kNavigationBarHeight : 0);
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (const auto& presented = presentedViewController()) return presented;
  auto top = topViewController();
  if (top && top->presentedViewController()) return top->presentedViewController();
  return top;
}

std::shared_ptr<TabBarItem> NavigationController::tabBarItem() {
  if (!stack_.empty()) return stack_.front()->tabBarItem();
  return ViewController::tabBarItem();
}

void NavigationController::loadView() {
  auto container = foundation::make<View>(Screen::main().bounds());
  setView(container);
  bar_->setFrame({0, Screen::kStatusBarHeight, container->bounds().width(), Screen::kNavigationBarHeight});
  bar_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  bar_->setHidden(barHidden_);
  container->addSubview(bar_);
  container->addGestureRecognizer(popGesture_);
  installTopView();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  if (auto top = topViewController()) return {top};
  return {};
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
  if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
  auto stack = stack_;
  stack.push_back(std::move(controller));
  replaceStack(std::move(stack), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  if (stack_.size() < 2) return nullptr;
  auto popped = stack_.back();
  auto stack = stack_;
  stack.pop_back();
  replaceStack(std::move(stack), animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                         bool animated) {
  auto at = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == controller; });
  if (at == stack_.end()) return {};
  std::vector<std::shared_ptr<ViewController>> popped(at + 1, stack_.end());
  replaceStack(std::vector<std::shared_ptr<ViewController>>(stack_.begin(), at + 1), animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
  std::erase(controllers, nullptr);
  replaceStack(std::move(controllers), animated);
}

void NavigationController::replaceStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated) {
  auto keepAlive = self<NavigationController>();
  finishTransition();
  auto transition = std::make_unique<Transition>();
  transition->id = ++nextTransitionId;
  transition->from = topViewController();
  for (const auto& old : stack_) {
    if (std::find(stack.begin(), stack.end(), old) == stack.end()) transition->removed.push_back(old);
  }
  for (const auto& controller : stack) {
    if (controller->parentViewController().get() != this) addChildViewController(controller);
  }
  stack_ = std::move(stack);
  transition->to = topViewController();
  transition->animated = animated;
  transition->visible = isOnScreen();

  if (transition->from != transition->to) {
    if (transition->visible && transition->from) transition->from->beginAppearanceTransition(false, animated);
    if (transition->visible && transition->to) transition->to->beginAppearanceTransition(true, animated);
    if (auto delegate = delegate_.lock(); delegate && transition->to) delegate->willShow(*this, *transition->to, animated);
  }
  installTopView();
  syncBar();
  if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();

  transition_ = std::move(transition);
  if (animated && transition_->from != transition_->to) {
    std::weak_ptr<NavigationController> weak = weakSelf<NavigationController>();
    const unsigned id = transition_->id;
    foundation::RunLoop::main().postAfter(kTransitionDuration, [weak, id] {
      auto navigation = weak.lock();
      if (navigation && navigation->transition_ && navigation->transition_->id == id) navigation->finishTransition();
    });
  } else {
    finishTransition();
  }
}

void NavigationController::finishTransition() {
  if (!transition_) return;
  auto keepAlive = self<NavigationController>();
  const std::unique_ptr<Transition> transition = std::move(transition_);
  for (const auto& removed : transition->removed) {
    if (removed->parentViewController().get() == this) removed->removeFromParentViewController();
  }
  if (transition->from != transition->to) {
    if (transition->visible && transition->from) transition->from->endAppearanceTransition();
    if (transition->visible && transition->to) transition->to->endAppearanceTransition();
    if (auto delegate = delegate_.lock(); delegate && transition->to) {
      delegate->didShow(*this, *transition->to, transition->animated);
    }
  }
}  // The screens taken off are released here, with the transition.

void NavigationController::installTopView() {
  if (!isViewLoaded()) return;
  const auto& container = view();
  const auto top = topViewController();
  const auto children = container->subviews();
  for (const auto& child : children) {
    if (child == bar_ || (top && top->isViewLoaded() && child == top->view())) continue;
    if (child->viewController()) child->removeFromSuperview();
  }
  if (!top) return;
  const auto& topView = top->view();
  topView->setFrame(container->bounds());
  topView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  if (topView->superview() != container.get()) container->insertSubview(topView, 0);
  adjustTopScrollInsets(*top);
}

void NavigationController::syncBar() {
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (const auto& controller : stack_) items.push_back(controller->sharedNavigationItem());
  bar_->setItems(std::move(items));
}

}  // namespace ui

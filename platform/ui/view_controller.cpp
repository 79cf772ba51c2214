/*
 * Runs the life of a screen: loading its view on demand, nesting in containers, presenting and
 * dismissing over a window, and telling it when it appears. Parents own children and presenters
 * own what they present, while the links back are weak. Presenting and dismissing both begin the
 * appearance change of the two screens at once and end it in a finishing step, which runs later on
 * the main loop when animated. The appearance state filters repeated calls and passes each
 * accepted change on to the children that appear with the screen.
 */
#include "platform/ui/view_controller.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

ViewController::ViewController()
    : navigationItem_(foundation::make<NavigationItem>()), tabBarItem_(foundation::make<TabBarItem>()) {}

ViewController::~ViewController() {
  if (view_) view_->setViewController({});
}

void ViewController::adjustScrollViewInsets(double top) {
  if (!adjustsScrollViewInsets_ || !isViewLoaded()) return;
  // The view itself when it scrolls (a table screen), else its first subview.
  auto scroll = std::dynamic_pointer_cast<ScrollView>(view_);
  if (!scroll && !view_->subviews().empty()) scroll = std::dynamic_pointer_cast<ScrollView>(view_->subviews().front());
  if (!scroll) return;
  // The earlier amount counts only for the scroll view that received it; a different one starts
  // from 0. Example: an inset of 10 with top 64 becomes 74, and a later call with 44 adds 44 - 64
  // = -20, giving 54.
  const double added = insetScrollView_.lock() == scroll ? scrollInsetTopAdded_ : 0;
  // Makes repeated layout passes with the same amount harmless; without the subtraction above the
  // inset would grow each time.
  if (added == top) return;
  EdgeInsets content = scroll->contentInset();
  // Must be tested before the inset changes. Content scrolled away from the top keeps its offset.
  const bool atTop = scroll->contentOffset().y == -content.top;
  content.top += top - added;
  scroll->setContentInset(content);
  EdgeInsets indicators = scroll->scrollIndicatorInsets();
  indicators.top += top - added;
  scroll->setScrollIndicatorInsets(indicators);
  if (atTop) scroll->setContentOffset({scroll->contentOffset().x, -content.top});
  insetScrollView_ = scroll;
  scrollInsetTopAdded_ = top;
}

const std::shared_ptr<View>& ViewController::view() {
  if (!view_) {
    // Loading runs overridable code that could drop the last outside reference to this screen.
    auto keepAlive = self<ViewController>();
    // An override must call setView() before it uses view(); while view_ is null, view() would
    // start loading again.
    loadView();
    if (!view_) view_ = foundation::make<View>(Screen::main().bounds());
    // Needed for the fallback view, which is stored without setView(). As view_ is set by now,
    // viewDidLoad() can call view() without loading twice.
    view_->setViewController(weakSelf<ViewController>());
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  // The replaced view may live on in a tree and must no longer name this screen as its next
  // responder. Setting null makes the next view() load afresh, viewDidLoad() included.
  if (view_) view_->setViewController({});
  view_ = std::move(view);
  if (view_) view_->setViewController(weakSelf<ViewController>());
}

void ViewController::loadView() {
  if (!nibName_.empty() && Nib::exists(nibName_)) {
    const auto objects = Nib::load(nibName_, this);
    // Loading is given this screen and may already have set its view; otherwise the first view
    // among the loaded objects becomes the root. A layout that yields none falls through to the
    // plain view.
    if (!view_) {
      for (const auto& object : objects) {
        if (auto view = std::dynamic_pointer_cast<View>(object)) {
          setView(view);
          break;
        }
      }
    }
    if (view_) return;
  }
  setView(foundation::make<View>(Screen::main().bounds()));
}

void ViewController::setTitle(std::string title) {
  title_ = title;
  navigationItem_->setTitle(std::move(title));
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() { return tabBarItem_; }

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this) return;
  if (child->parentViewController().get() == this) return;
  // Leaving the old parent sends didMoveToParentViewController(nullptr) before the new parent is
  // announced. No didMoveToParentViewController() for the new parent is sent from here.
  child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  child->parent_ = weakSelf<ViewController>();
  children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // The parent's list may hold the last reference, which the erase below gives up.
  auto keepAlive = self<ViewController>();
  parent_.reset();
  std::erase_if(parent->children_, [this](const auto& c) { return c.get() == this; });
  didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // Starts at the parent, so a navigation controller does not find itself, and the nearest one
  // wins when they are nested.
  for (auto c = parentViewController(); c; c = c->parentViewController()) {
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(c)) return navigation;
  }
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto c = parentViewController(); c; c = c->parentViewController()) {
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(c)) return tabs;
  }
  return nullptr;
}

// Gives the topmost container, or this screen itself when it has no parent.
std::shared_ptr<ViewController> ViewController::containerRoot() {
  auto root = self<ViewController>();
  while (auto parent = root->parentViewController()) root = parent;
  return root;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
  if (!controller) return;
  auto presenter = containerRoot();
  // Asks isViewLoaded() first so that the check doesn't load a view as a side effect.
  Window* window = presenter->isViewLoaded() ? presenter->view_->window() : nullptr;
  // A refusal leaves both screens unchanged and does not run `completion`.
  if (presenter->presented_ || !window) {
    foundation::logf("Refused to present %s from %s: %s", controller->className(), className(),
                     presenter->presented_ ? "it already presents a screen" : "its view is not in a window");
    return;
  }
  // Set before the callbacks below, so an attempt to present again from inside them is refused.
  presenter->presented_ = controller;
  controller->presenting_ = presenter;
  presenter->beginAppearanceTransition(false, animated);
  // Also loads the new screen's view, so viewDidLoad() comes before viewWillAppear().
  controller->beginAppearanceTransition(true, animated);
  const auto& view = controller->view();
  view->setFrame(window->bounds());
  window->addSubview(view);
  // Holds both screens until the transition ends. If the new screen was dismissed meanwhile,
  // presented_ no longer matches and the presenter's view stays in the window.
  auto finish = [presenter, controller, completion = std::move(completion)] {
    // Covered full screen, the presenter's view leaves the window until the dismissal.
    if (presenter->isViewLoaded() && presenter->presented_ == controller) presenter->view_->removeFromSuperview();
    presenter->endAppearanceTransition();
    controller->endAppearanceTransition();
    if (completion) completion();
  };
  if (animated) {
    foundation::RunLoop::main().postAfter(kPresentDuration, std::move(finish));
  } else {
    finish();
  }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  auto presenter = self<ViewController>();
  // When this screen presents nothing, the one to leave is its outermost container, so a screen
  // deep in a presented navigation stack takes the whole stack with it.
  if (!presented_) {
    presenter = containerRoot()->presentingViewController();
    if (!presenter) return;
  }
  auto controller = presenter->presented_;
  if (!controller) return;
  Window* window = controller->isViewLoaded() ? controller->view_->window() : nullptr;
  controller->beginAppearanceTransition(false, animated);
  presenter->beginAppearanceTransition(true, animated);
  if (window) {
    const auto& view = presenter->view();
    view->setFrame(window->bounds());
    // The end of the presentation took this view out of the window; it returns beneath the leaving
    // one. If it is still there, this just reorders it.
    window->insertSubviewBelow(view, controller->view_.get());
  }
  // From here the finishing step's captured reference keeps the leaving screen alive, and the
  // presenter is free to present again.
  presenter->presented_ = nullptr;
  auto finish = [presenter, controller, completion = std::move(completion)] {
    if (controller->view_) controller->view_->removeFromSuperview();
    controller->presenting_.reset();
    controller->endAppearanceTransition();
    presenter->endAppearanceTransition();
    if (completion) completion();
  };  // The dismissed screen is released with this step.
  if (animated) {
    foundation::RunLoop::main().postAfter(kPresentDuration, std::move(finish));
  } else {
    finish();
  }
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
  if (view_) {
    // Completes the detour begun in View::nextResponder(): after the root view and its controller,
    // the chain goes on with the view's superview.
    if (View* superview = view_->superview()) return superview->self<View>();
  }
  if (auto presenter = presenting_.lock()) return presenter;
  return parent_.lock();
}

bool ViewController::becomeFirstResponder() {
  // Uses view_ rather than view(), so that asking for focus never loads the screen.
  Window* w = view_ ? view_->window() : nullptr;
  if (!w || !canBecomeFirstResponder()) return false;
  return w->makeFirstResponder(self<Responder>());
}

bool ViewController::resignFirstResponder() {
  Window* w = view_ ? view_->window() : nullptr;
  if (w && w->firstResponder().get() == this) w->makeFirstResponder(nullptr);
  return true;
}

bool ViewController::isFirstResponder() const {
  Window* w = view_ ? view_->window() : nullptr;
  return w && w->firstResponder().get() == this;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  auto keepAlive = self<ViewController>();
  if (appearing) {
    // A screen may turn round halfway: Disappearing goes straight to Appearing, without
    // viewDidDisappear() in between.
    if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
    view();
    // Set before the callback, so a nested call in the same direction is ignored.
    appearance_ = Appearance::Appearing;
    appearanceAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
    appearance_ = Appearance::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  for (const auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keepAlive = self<ViewController>();
  // Finishes whichever direction began last, with the `animated` value given then. In a settled
  // state it returns without reaching the children.
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  for (const auto& child : appearanceChildren()) child->endAppearanceTransition();
}

}  // namespace ui

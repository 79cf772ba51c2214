#include "platform/ui/window.h"

#include "platform/base/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"

namespace ui {
namespace {

Window::SubviewObserver& subviewObserver() {
  static Window::SubviewObserver observer;
  return observer;
}

// Passes after which a layout that keeps marking views is cut off rather than looping.
constexpr int kMaxLayoutRounds = 8;

void displayTree(View& view) {
  view.displayIfNeeded();
  for (const auto& child : view.subviews()) displayTree(*child);
}

bool treeNeedsLayout(const View& view) {
  if (view.needsLayout()) return true;
  for (const auto& child : view.subviews()) {
    if (treeNeedsLayout(*child)) return true;
  }
  return false;
}

}  // namespace

Window::Window(Rect frame) : View(frame) { setHidden(true); }

void Window::didInit() {
  View::didInit();
  Application::shared().addWindow(self<Window>());
  installLayoutPass();
}

Window::~Window() = default;

void Window::installLayoutPass() { foundation::RunLoop::main().setBatchObserver([] { layoutPass(); }); }

void Window::layoutPass() {
  const auto windows = Application::shared().windows();
  for (int round = 0; round < kMaxLayoutRounds; ++round) {
    bool marked = false;
    for (const auto& window : windows) {
      if (window->isHidden() || !treeNeedsLayout(*window)) continue;
      marked = true;
      window->layoutIfNeeded();
    }
    if (!marked) break;
  }
  for (const auto& window : windows) {
    if (!window->isHidden()) displayTree(*window);
  }
}

void Window::setSubviewObserver(SubviewObserver observer) { subviewObserver() = std::move(observer); }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == root_) return;
  auto old = std::move(root_);
  root_ = std::move(controller);
  const bool visible = !isHidden();
  if (old) {
    if (visible) old->beginAppearanceTransition(false, false);
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    if (visible) old->endAppearanceTransition();
  }
  if (root_) showRoot();
  // `old` is released here: the previous root and its screens go with it.
}

void Window::showRoot() {
  const bool visible = !isHidden();
  if (visible) root_->beginAppearanceTransition(true, false);
  const auto& view = root_->view();
  view->setFrame(bounds());
  insertSubview(view, 0);
  if (visible) root_->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
  makeKeyWindow();
  if (!isHidden()) return;
  setHidden(false);
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

void Window::makeKeyWindow() { Application::shared().setKeyWindow(self<Window>()); }

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

bool Window::makeFirstResponder(std::shared_ptr<Responder> responder) {
  auto current = firstResponder_.lock();
  if (current == responder) return true;
  firstResponder_.reset();
  if (current && !current->resignFirstResponder()) {
    firstResponder_ = current;
    return false;
  }
  firstResponder_ = responder;
  return true;
}

void Window::forgetFirstResponderIn(const View& subtree) {
  auto current = firstResponder_.lock();
  View* inside = dynamic_cast<View*>(current.get());
  if (auto* controller = dynamic_cast<ViewController*>(current.get()); controller && controller->isViewLoaded()) {
    inside = controller->view().get();
  }
  if (inside && inside->isDescendantOf(&subtree)) firstResponder_.reset();
}

std::shared_ptr<Responder> Window::nextResponder() const {
  auto& application = Application::shared();
  return application.self<Responder>();
}

void Window::didAddSubview(View& subview) {
  if (auto& observer = subviewObserver()) observer(*this, subview, true);
}

void Window::willRemoveSubview(View& subview) {
  if (auto& observer = subviewObserver()) observer(*this, subview, false);
}

void Window::layoutSubviews() {
  // A controller's view fills the window.
  if (root_ && root_->isViewLoaded()) root_->view()->setFrame(bounds());
}

}  // namespace ui

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/screen.h"
#include "platform/ui/view.h"

namespace ui {

class ViewController;

// The root of a view tree on the screen. Its root controller's view fills it; views put
// directly on it (toasts, HUDs, panels, banners) lie above. It keeps the first responder of
// its tree. A new window is hidden until makeKeyAndVisible(). Main thread only.
class Window : public View {
  FOUNDATION_CLASS(Window)

 public:
  explicit Window(Rect frame = Screen::main().bounds());
  void didInit() override;
  ~Window() override;

  const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
  // The old root disappears and is released; the new one's view fills the window.
  void setRootViewController(std::shared_ptr<ViewController> controller);
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;

  std::shared_ptr<Responder> firstResponder() const { return firstResponder_.lock(); }
  // Resigns the current first responder and records the new one (null: none).
  bool makeFirstResponder(std::shared_ptr<Responder> responder);
  // Forgets the first responder when it lies inside `subtree` (which is leaving the window).
  void forgetFirstResponderIn(const View& subtree);

  // The application follows the window on the responder chain.
  std::shared_ptr<Responder> nextResponder() const override;

  void didAddSubview(View& subview) override;
  void willRemoveSubview(View& subview) override;
  void layoutSubviews() override;

  // Lays out and draws every visible window where marked: the layout pass after each batch of
  // the main loop. Runs until nothing is marked (bounded), so cells made by a table's layout
  // are laid out in the same pass.
  static void layoutPass();
  // Hooks the layout pass onto the main loop; windows do it when made, tests after a reset.
  static void installLayoutPass();

  // Test side: hears every view put directly onto a window or taken off it.
  using SubviewObserver = std::function<void(Window& window, View& view, bool added)>;
  static void setSubviewObserver(SubviewObserver observer);

 private:
  void showRoot();

  std::shared_ptr<ViewController> root_;
  std::weak_ptr<Responder> firstResponder_;
};

}  // namespace ui

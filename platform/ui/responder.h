#pragma once

#include <memory>

#include "platform/base/object.h"
#include "platform/ui/geometry.h"

namespace ui {

class View;
class Window;

// One finger on the screen, as delivered to the view it landed on.
struct Touch {
  Point windowLocation;
  int tapCount = 1;
  std::weak_ptr<View> view;
  std::weak_ptr<Window> window;

  // The touch in the coordinates of `view`.
  Point locationIn(const View& view) const;
};

// An object on the responder chain: root view, then its controller; any other view, then its
// superview; a controller, then its view's superview or its presenter or parent; a window, then
// the application, then the application's delegate. Unhandled touches travel up the chain.
// Main thread only.
class Responder : public foundation::Object {
  FOUNDATION_CLASS(Responder)

 public:
  // Held for the length of a walk up the chain: a handler may release the link it came from.
  virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  // One first responder per window; only responders inside a window can become it.
  virtual bool becomeFirstResponder() { return false; }
  virtual bool resignFirstResponder() { return true; }
  virtual bool isFirstResponder() const { return false; }

  virtual void touchesBegan(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
};

}  // namespace ui

#pragma once

#include <memory>

#include "platform/base/object.h"
#include "platform/ui/geometry.h"

namespace ui {

class View;
class Window;

// The kind of a motion event; the shake is the only motion there is.
enum class EventSubtype { None = 0, MotionShake = 1 };

// A motion event as the first responder receives it.
struct MotionEvent {
  EventSubtype subtype = EventSubtype::MotionShake;
  double timestamp = 0;  // clock seconds
};

// One finger on the screen, as delivered to the view it landed on.
struct Touch {
  Point windowLocation;
  int tapCount = 1;
  std::weak_ptr<View> view;
  std::weak_ptr<Window> window;
  // Where the finger was at the event before (a moved touch); the start for a new one.
  Point previousWindowLocation;

  // The touch in the coordinates of `view`.
  Point locationIn(const View& view) const;
  Point previousLocationIn(const View& view) const;
};

// An object on the responder chain: root view, then its controller; any other view, then its
// superview; a controller, then its view's superview or its presenter or parent; a window, then
// the application, then the application's delegate. Unhandled touches and motions travel up
// the chain.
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
  virtual void touchesMoved(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
  // Motion events go to the first responder and travel up the chain while unhandled.
  virtual void motionBegan(EventSubtype motion, const MotionEvent& event);
  virtual void motionEnded(EventSubtype motion, const MotionEvent& event);
};

}  // namespace ui

#pragma once

#include "platform/ui/control.h"

namespace ui {

// An on/off switch. The user's flip (the test driver's) changes the state and sends
// ValueChanged; setOn() changes it silently. Like the phone's, it keeps its own size whatever
// frame it is given: only the origin counts. Main thread only.
class Switch : public Control {
  FOUNDATION_CLASS(Switch)

 public:
  static constexpr Size kSize{51, 31};

  explicit Switch(Rect frame = {}) : Control(Rect{frame.origin, kSize}) {}
  void setFrame(Rect frame) override { Control::setFrame({frame.origin, kSize}); }

  bool isOn() const { return on_; }
  void setOn(bool on, bool /*animated*/ = false) { on_ = on; }

  // Test side: the user flips the switch.
  void simulateFlip() {
    on_ = !on_;
    sendActions(ControlEvent::ValueChanged);
  }

 private:
  bool on_ = false;
};

}  // namespace ui

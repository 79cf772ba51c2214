#pragma once

#include "platform/ui/control.h"

namespace ui {

// An on/off switch. The user's flip (the test driver's) changes the state and sends
// ValueChanged; setOn() changes it silently. Main thread only.
class Switch : public Control {
  FOUNDATION_CLASS(Switch)

 public:
  using Control::Control;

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

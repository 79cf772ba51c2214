#include "platform/ui/responder.h"

namespace ui {

void Responder::touchesBegan(const Touch& touch) {
  if (auto next = nextResponder()) next->touchesBegan(touch);
}

void Responder::touchesMoved(const Touch& touch) {
  if (auto next = nextResponder()) next->touchesMoved(touch);
}

void Responder::touchesEnded(const Touch& touch) {
  if (auto next = nextResponder()) next->touchesEnded(touch);
}

void Responder::motionBegan(EventSubtype motion, const MotionEvent& event) {
  if (auto next = nextResponder()) next->motionBegan(motion, event);
}

void Responder::motionEnded(EventSubtype motion, const MotionEvent& event) {
  if (auto next = nextResponder()) next->motionEnded(motion, event);
}

}  // namespace ui

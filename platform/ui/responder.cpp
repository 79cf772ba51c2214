#include "platform/ui/responder.h"

namespace ui {

void Responder::touchesBegan(const Touch& touch) {
  if (auto next = nextResponder()) next->touchesBegan(touch);
}

void Responder::touchesEnded(const Touch& touch) {
  if (auto next = nextResponder()) next->touchesEnded(touch);
}

}  // namespace ui

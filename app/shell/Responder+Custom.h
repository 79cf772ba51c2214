#pragma once

#include <string>

#include "platform/foundation/value.h"

namespace ui {
class Responder;
}  // namespace ui

// A responder that handles named events raised below it on the responder chain (the chat
// screen handles its cells' taps and resends this way).
class CustomEventHandler {
 public:
  virtual ~CustomEventHandler() = default;
  // To pass an event on, call ResponderCustom::dispatchCustomEventWithName on the next
  // responder.
  virtual void dispatchCustomEventWithName(const std::string& name, const foundation::Value& userInfo) = 0;
};

// Named events along the responder chain: an event goes from the receiver up the chain to the
// first responder that is a CustomEventHandler, and ends silently at the chain's end.
// Main thread only.
struct ResponderCustom {
  static void dispatchCustomEventWithName(ui::Responder& receiver, const std::string& name,
                                          const foundation::Value& userInfo);
};

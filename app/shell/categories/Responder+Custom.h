#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/base/object.h"
#include "platform/foundation/value.h"

namespace ui {
class Responder;
}  // namespace ui

// A responder that handles named events raised below it on the responder chain (the chat
// screen handles its cells' taps and resends this way).
// Objects an event carries beside its plain values (a message, a cell), by key.
using CustomEventObjects = std::map<std::string, std::shared_ptr<foundation::Object>>;

class CustomEventHandler {
 public:
  virtual ~CustomEventHandler() = default;
  // To pass an event on, call ResponderCustom::dispatchCustomEventWithName on the next
  // responder.
  virtual void dispatchCustomEventWithName(const std::string& name, const foundation::Value& userInfo) = 0;
  // An event that carries objects; a handler that needs them overrides this one.
  virtual void dispatchCustomEventWithObjects(const std::string& name, const CustomEventObjects& /*objects*/) {
    dispatchCustomEventWithName(name, {});
  }
};

// Named events along the responder chain: an event goes from the receiver up the chain to the
// first responder that is a CustomEventHandler, and ends silently at the chain's end.
// Main thread only.
struct ResponderCustom {
  static void dispatchCustomEventWithName(ui::Responder& receiver, const std::string& name,
                                          const foundation::Value& userInfo);
  static void dispatchCustomEventWithObjects(ui::Responder& receiver, const std::string& name,
                                             const CustomEventObjects& objects);
};

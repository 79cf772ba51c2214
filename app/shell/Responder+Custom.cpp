#include "app/shell/Responder+Custom.h"

#include "platform/ui/responder.h"

void ResponderCustom::dispatchCustomEventWithName(ui::Responder& receiver, const std::string& name,
                                                  const foundation::Value& userInfo) {
  if (auto* handler = dynamic_cast<CustomEventHandler*>(&receiver)) {
    handler->dispatchCustomEventWithName(name, userInfo);
    return;
  }
  // Each link is held while the walk goes on: a handler may release what led to it.
  for (auto next = receiver.nextResponder(); next; next = next->nextResponder()) {
    if (auto* handler = dynamic_cast<CustomEventHandler*>(next.get())) {
      handler->dispatchCustomEventWithName(name, userInfo);
      return;
    }
  }
}

#include "app/shell/categories/Responder+Custom.h"

#include "platform/ui/responder.h"

namespace {

template <class Deliver>
void deliverCustomEvent(ui::Responder& receiver, const Deliver& deliver) {
  if (auto* handler = dynamic_cast<CustomEventHandler*>(&receiver)) {
    deliver(*handler);
    return;
  }
  // Each link is held while the walk goes on: a handler may release what led to it.
  for (auto next = receiver.nextResponder(); next; next = next->nextResponder()) {
    if (auto* handler = dynamic_cast<CustomEventHandler*>(next.get())) {
      deliver(*handler);
      return;
    }
  }
}

}  // namespace

void ResponderCustom::dispatchCustomEventWithName(ui::Responder& receiver, const std::string& name,
                                                  const foundation::Value& userInfo) {
  deliverCustomEvent(receiver, [&](CustomEventHandler& handler) { handler.dispatchCustomEventWithName(name, userInfo); });
}

void ResponderCustom::dispatchCustomEventWithObjects(ui::Responder& receiver, const std::string& name,
                                                     const CustomEventObjects& objects) {
  deliverCustomEvent(receiver,
                     [&](CustomEventHandler& handler) { handler.dispatchCustomEventWithObjects(name, objects); });
}

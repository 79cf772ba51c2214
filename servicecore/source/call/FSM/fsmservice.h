#pragma once

#include "servicecore/source/call/FSM/fsmobject.h"
#include "servicecore/source/call/FSM/fsmscriptcode.h"

namespace fsm {

// Base of services: routes each message to the FSM object it concerns and lets that object take
// one step. Owns no thread, queue or lock; its user feeds messages from one thread.
template <typename Message, typename Object>
class CFsmService {
 public:
  CFsmService() = default;
  CFsmService(const CFsmService&) = delete;
  CFsmService& operator=(const CFsmService&) = delete;
  virtual ~CFsmService() = default;

  // The object the message concerns (created where the service wants), or null.
  virtual Object* PrehandleMessage(const Message& message) = 0;
  // After every Poll: the service may retire (delete) the object here.
  virtual void CheckSessionEnd(Object* object) = 0;
  // A message without an object.
  virtual bool OnUnexpectedEvent(const Message&) { return true; }
  virtual void BuildCallScript() {}

  bool ProcessMessage(const Message& message) {
    Object* object = PrehandleMessage(message);
    if (!object) return OnUnexpectedEvent(message);
    const bool result = object->Poll(message);
    CheckSessionEnd(object);  // object may be gone from here on
    return result;
  }

 protected:
  CFsmScript m_Script;
};

}  // namespace fsm

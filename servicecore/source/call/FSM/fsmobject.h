#pragma once

#include <string>

#include "servicecore/source/call/FSM/fsmmessage.h"
#include "servicecore/source/call/FSM/fsmscriptcode.h"

namespace fsm {

// Base of FSM objects: an object id.
template <typename Message>
class CObject : public CFsmActionTarget {
 public:
  explicit CObject(uint32_f objectId) : m_ObjectID(objectId) {}
  ~CObject() override = default;

  uint32_f GetObjectID() const { return m_ObjectID; }
  virtual bool Poll(const Message&) { return true; }

 private:
  uint32_f m_ObjectID;
};

// One running instance of a machine. The machine is not owned. Poll is called from the owning
// service's one thread; the hooks of a derived class run inside it.
template <typename Message>
class CFsmObject : public CObject<Message> {
 public:
  CFsmObject(uint32_f objectId, const CScriptTable* machine)
      : CObject<Message>(objectId), m_pStateMachine(machine) {
    FSM_GUARD(m_pStateMachine);
    m_CurStateID = m_pStateMachine->GetInitStateID();
    m_PrevStateID = m_CurStateID;
  }
  ~CFsmObject() override = default;

  // One step: the first rule of the current state that matches the message moves the object,
  // running exit, transition, action and enter in that order. The hooks' results never stop a
  // transition. Without a matching rule the state stays and OnUnexpectedEvent answers.
  bool Poll(const Message& message) override {
    FSM_GUARD(m_pStateMachine);
    const CFsmState* pCurState = m_pStateMachine->GetState(m_CurStateID);
    FSM_GUARD(pCurState);
    const CFsmRule* rule = pCurState->FindRule(message.GetMsgID(), message.GetStatus());
    if (!rule) return OnUnexpectedEvent(message);
    const CFsmState* pNextState = m_pStateMachine->GetState(rule->GetNextStateID());
    FSM_GUARD(pNextState);
    OnExitState(message);
    OnTransition(message.GetMsgID(), message.GetStatus(), pCurState->GetStateName(),
                 pNextState->GetStateName());
    rule->OnShift(this, message);
    m_PrevStateID = m_CurStateID;
    m_CurStateID = pNextState->GetStateID();
    OnEnterState(message);
    return true;
  }

  virtual bool OnUnexpectedEvent(const Message&) { return true; }
  virtual bool OnExitState(const Message&) { return false; }
  virtual bool OnEnterState(const Message&) { return false; }
  virtual void OnSpare(const Message&) {}
  virtual void OnTransition(uint32_f /*msgId*/, uint32_f /*status*/,
                            const std::string& /*fromState*/, const std::string& /*toState*/) {}

  uint32_f GetCurStateID() const { return m_CurStateID; }
  uint32_f GetPrevStateID() const { return m_PrevStateID; }
  void SetCurStateID(uint32_f stateId) { m_CurStateID = stateId; }
  const std::string& GetCurStateName() const { return m_pStateMachine->GetStateName(m_CurStateID); }

 private:
  const CScriptTable* m_pStateMachine;
  uint32_f m_CurStateID = 0;
  uint32_f m_PrevStateID = 0;
};

}  // namespace fsm

/*
 * Builds and searches the transition tables that drive the state machines. A script is filled from
 * the outside in: a state goes to the machine added last and a rule to the state added last, so
 * the order of the operator+ calls decides where a part lands. At run time an object asks its
 * machine for a state, the state for its first matching rule, and the rule for the next state id
 * and the action. A broken building rule ends the process through FsmGuardFailed.
 */
#include "servicecore/source/call/FSM/fsmscriptcode.h"

#include <cstdio>
#include <cstdlib>

void FsmGuardFailed(const char* function, const char* file, int line, const char* expression) {
  std::fprintf(stderr, "Assertion failed: (%s), function %s, file %s, line %d.\n", expression,
               function, file, line);
  // abort need not write out buffered output, so the message is flushed first.
  std::fflush(stderr);
  std::abort();
}

namespace {

// Owned lists are emptied front first, the order in which the script was built.
template <typename List>
void DeleteFrontFirst(List& list) {
  // Reset one by one, because the standard does not fix the order in which a vector destroys its
  // elements.
  for (auto& entry : list) entry.reset();
  list.clear();
}

// GetStateName returns a reference, so the empty name has to outlive the call.
const std::string kNoStateName;

}  // namespace

CFsmRule::CFsmRule(uint32_f msgId, uint32_f status, uint32_f nextStateId, FsmAction action)
    : m_MsgID(msgId),
      m_Status(status),
      m_StatusMin(status),
      m_StatusMax(status),
      m_pAction(action),
      m_NextStateID(nextStateId) {}

// The message id is compared first, so kFsmAnyStatus opens a rule to every status of its own
// message only.
bool CFsmRule::IsMatch(uint32_f msgId, uint32_f status) const {
  if (msgId != m_MsgID) return false;
  if (m_Status == kFsmAnyStatus) return true;
  if (status == m_Status) return true;
  return m_StatusMin <= status && status <= m_StatusMax;
}

bool CFsmRule::OnShift(fsm::CFsmActionTarget* object, const fsm::CMessage& message) const {
  FSM_GUARD(object);
  if (!m_pAction) return false;
  // The action was cast to a member of the base class, so the object must really be of the class
  // the action belongs to.
  return (object->*m_pAction)(message);
}

CFsmState::CFsmState(uint32_f stateId, const char* name, FsmAction enterHandler,
                     FsmAction exitHandler)
    : m_StateID(stateId),
      m_StateName(name ? name : ""),
      m_EnterHandler(enterHandler),
      m_ExitHandler(exitHandler) {}

CFsmState::~CFsmState() { DeleteFrontFirst(m_RuleList); }

void CFsmState::AddRule(CFsmRule* rule) {
  FSM_GUARD(rule);
  m_RuleList.emplace_back(rule);
}

const CFsmRule* CFsmState::FindRule(uint32_f msgId, uint32_f status) const {
  for (const auto& rule : m_RuleList) {
    if (rule->IsMatch(msgId, status)) return rule.get();
  }
  return nullptr;
}

CScriptTable::CScriptTable(const char* name, uint32_f initStateId, uint32_f spare, int32_t size)
    : m_InitStateID(initStateId), m_Spare(spare), m_MachineName(name ? name : "") {
  FSM_GUARD(size > 0);
  m_TableSize = size;
  // One entry more than there are ids: with size 5, AddState takes ids 0 to 4, entry 5 stays null
  // for GetState to return, and GetState turns 6 away.
  m_pStateTable.assign(static_cast<size_t>(size) + 1, nullptr);
}

CScriptTable::~CScriptTable() { DeleteFrontFirst(m_StateList); }

void CScriptTable::AddState(CFsmState* pState) {
  FSM_GUARD(pState);
  FSM_GUARD(pState->GetStateID() < (uint32_f)m_TableSize);
  FSM_GUARD(m_pStateTable[pState->GetStateID()] == NULL);
  m_StateList.emplace_back(pState);
  m_pStateTable[pState->GetStateID()] = pState;
}

void CScriptTable::AddRule(CFsmRule* pRule) {
  FSM_GUARD(!m_StateList.empty());
  m_StateList.back()->AddRule(pRule);
}

const CFsmState* CScriptTable::GetState(uint32_f stateId) const {
  if (stateId > static_cast<uint32_f>(m_TableSize)) return nullptr;
  return m_pStateTable[stateId];
}

const std::string& CScriptTable::GetStateName(uint32_f stateId) const {
  const CFsmState* state = GetState(stateId);
  return state ? state->GetStateName() : kNoStateName;
}

CFsmScript::~CFsmScript() { DeleteFrontFirst(m_MachineList); }

CFsmScript& CFsmScript::operator+(CScriptTable* pMachine) {
  FSM_GUARD(pMachine);
  AddMachine(pMachine);
  return *this;
}

CFsmScript& CFsmScript::operator+(CFsmState* pState) {
  FSM_GUARD(pState);
  AddState(pState);
  return *this;
}

CFsmScript& CFsmScript::operator+(CFsmRule* pRule) {
  FSM_GUARD(pRule);
  AddRule(pRule);
  return *this;
}

void CFsmScript::AddMachine(CScriptTable* pMachine) {
  FSM_GUARD(pMachine);
  // Names must be unique, since GetStateMachine stops at the first match and would never reach a
  // second machine.
  FSM_GUARD(GetStateMachine(pMachine->GetMachineName()) == NULL);
  m_MachineList.emplace_back(pMachine);
}

void CFsmScript::AddState(CFsmState* pState) {
  FSM_GUARD(!m_MachineList.empty());
  m_MachineList.back()->AddState(pState);
}

void CFsmScript::AddRule(CFsmRule* pRule) {
  FSM_GUARD(!m_MachineList.empty());
  m_MachineList.back()->AddRule(pRule);
}

CScriptTable* CFsmScript::GetStateMachine(const std::string& name) const {
  for (const auto& machine : m_MachineList) {
    if (machine->GetMachineName() == name) return machine.get();
  }
  return nullptr;
}

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "servicecore/source/call/FSM/fsmmessage.h"

// The script of the state-machine framework: named machines of numbered states, each state with
// an ordered list of rules. A script is built once (by chaining operator+ on a CFsmScript) and
// then only read, from one thread. Ownership runs script -> machines -> states -> rules.

// On message id M with a fitting status word, go to state N, running an action first if any.
class CFsmRule {
 public:
  CFsmRule(uint32_f msgId, uint32_f status, uint32_f nextStateId, FsmAction action = nullptr);

  bool IsMatch(uint32_f msgId, uint32_f status) const;
  uint32_f GetNextStateID() const { return m_NextStateID; }
  // Runs the action as a member of object: its result, false without an action.
  bool OnShift(fsm::CFsmActionTarget* object, const fsm::CMessage& message) const;

 private:
  uint32_f m_MsgID;
  uint32_f m_Status;
  uint32_f m_StatusMin;
  uint32_f m_StatusMax;
  FsmAction m_pAction;
  uint32_f m_NextStateID;
};

class CFsmState {
 public:
  // The two handler slots are kept for the script's sake; the framework never runs them.
  CFsmState(uint32_f stateId, const char* name, FsmAction enterHandler = nullptr,
            FsmAction exitHandler = nullptr);
  ~CFsmState();
  CFsmState(const CFsmState&) = delete;
  CFsmState& operator=(const CFsmState&) = delete;

  uint32_f GetStateID() const { return m_StateID; }
  const std::string& GetStateName() const { return m_StateName; }
  void AddRule(CFsmRule* rule);
  // The first rule, in the order added, that matches; null when none does.
  const CFsmRule* FindRule(uint32_f msgId, uint32_f status) const;

 private:
  uint32_f m_StateID;
  std::string m_StateName;
  FsmAction m_EnterHandler;
  FsmAction m_ExitHandler;
  std::vector<std::unique_ptr<CFsmRule>> m_RuleList;
};

// One machine: its states by id in a table sized at construction (ids 0 .. size - 1).
class CScriptTable {
 public:
  CScriptTable(const char* name, uint32_f initStateId, uint32_f spare, int32_t size);
  ~CScriptTable();
  CScriptTable(const CScriptTable&) = delete;
  CScriptTable& operator=(const CScriptTable&) = delete;

  const std::string& GetMachineName() const { return m_MachineName; }
  uint32_f GetInitStateID() const { return m_InitStateID; }
  void AddState(CFsmState* state);
  // Gives the rule to the state added last.
  void AddRule(CFsmRule* rule);
  // Null for an id above the table or without a state.
  const CFsmState* GetState(uint32_f stateId) const;
  // "" for an id above the table or without a state.
  const std::string& GetStateName(uint32_f stateId) const;

 private:
  std::vector<std::unique_ptr<CFsmState>> m_StateList;
  std::vector<const CFsmState*> m_pStateTable;  // size + 1 entries, index = state id
  int32_t m_TableSize = 0;
  uint32_f m_InitStateID;
  uint32_f m_Spare;  // given by the script, read by nobody
  std::string m_MachineName;
};

// The script container. States and rules go to the machine and state added last, so a script
// reads as one chain: script + machine + state + rule + rule + state + rule ...
class CFsmScript {
 public:
  CFsmScript() = default;
  ~CFsmScript();
  CFsmScript(const CFsmScript&) = delete;
  CFsmScript& operator=(const CFsmScript&) = delete;

  // Each takes ownership of what it is given.
  CFsmScript& operator+(CScriptTable* machine);
  CFsmScript& operator+(CFsmState* state);
  CFsmScript& operator+(CFsmRule* rule);
  void AddMachine(CScriptTable* machine);
  void AddState(CFsmState* state);
  void AddRule(CFsmRule* rule);

  // The machine of exactly this name (case matters), or null.
  CScriptTable* GetStateMachine(const std::string& name) const;

 private:
  std::vector<std::unique_ptr<CScriptTable>> m_MachineList;
};

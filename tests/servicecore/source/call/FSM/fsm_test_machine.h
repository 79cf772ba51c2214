#pragma once

#include <string>
#include <vector>

#include "servicecore/source/call/FSM/fsmobject.h"
#include "servicecore/source/call/FSM/fsmservice.h"

// An FSM object that writes every hook into a log with the state words it sees, so tests can
// check the order of a step and what each hook observes.
class RecordingFsmObject : public fsm::CFsmObject<fsm::CMessage> {
 public:
  RecordingFsmObject(uint32_f id, const CScriptTable* machine)
      : fsm::CFsmObject<fsm::CMessage>(id, machine) {}

  bool OnUnexpectedEvent(const fsm::CMessage& message) override {
    log.push_back("unexpected " + std::to_string(message.GetMsgID()));
    return unexpectedResult;
  }
  bool OnExitState(const fsm::CMessage&) override { return record("exit"); }
  bool OnEnterState(const fsm::CMessage&) override { return record("enter"); }
  void OnTransition(uint32_f msgId, uint32_f status, const std::string& from,
                    const std::string& to) override {
    log.push_back("transition " + std::to_string(msgId) + "/" + std::to_string(status) + " " +
                  from + "->" + to);
  }
  bool Action(const fsm::CMessage&) { return record("action"); }

  std::vector<std::string> log;
  bool unexpectedResult = true;

 private:
  // "<hook> cur=<id> prev=<id>"; false, which must not stop the transition.
  bool record(const char* hook) {
    log.push_back(std::string(hook) + " cur=" + std::to_string(GetCurStateID()) +
                  " prev=" + std::to_string(GetPrevStateID()));
    return false;
  }
};

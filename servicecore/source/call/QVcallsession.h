#pragma once

#include <cstdint>
#include <string>

#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/FSM/fsmobject.h"

class QVCallStateMachine;

// One call: an FSM object of the "Common" machine, created and deleted by the call state machine
// on its event thread, keyed by its call id.
//
// What the session does on entering a state is so far only the state's timer: every entry stops
// the timer of the state left and starts the one of the state entered. The signalling, the media
// and the reports to the client are not done yet.
class QVcallsession : public fsm::CFsmObject<CallMsg> {
 public:
  QVcallsession(QVCallStateMachine* service, uint32_f objectId, const CScriptTable* machine,
                const std::string& callId);
  ~QVcallsession() override;

  bool OnEnterState(const CallMsg& message) override;
  bool OnUnexpectedEvent(const CallMsg& message) override;

  std::string m_CallID;
  std::string m_Caller;
  std::string m_Called;
  std::string m_disnumber;
  std::string m_ExtraData;
  int64_t m_CallType = 0;
  bool m_bCaller = false;
  bool m_HaveVideo = false;

 private:
  void StopStateTimer();

  QVCallStateMachine* m_pService;  // not owned; outlives the session
  uint64_t m_StateTimerID = 0;     // 0: none running
};

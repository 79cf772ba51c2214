#include "servicecore/source/call/QVcallsession.h"

#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore_trace.h"

QVcallsession::QVcallsession(QVCallStateMachine* service, uint32_f objectId,
                             const CScriptTable* machine, const std::string& callId)
    : fsm::CFsmObject<CallMsg>(objectId, machine), m_CallID(callId), m_pService(service) {}

QVcallsession::~QVcallsession() { StopStateTimer(); }

bool QVcallsession::OnEnterState(const CallMsg&) {
  StopStateTimer();
  const int32_t interval = CallStateTimerMs(GetCurStateID());
  if (interval > 0) m_StateTimerID = m_pService->StartTimer(m_CallID, interval);
  return true;
}

bool QVcallsession::OnUnexpectedEvent(const CallMsg& message) {
  QV_TRACE("<%s>[Warnning] state %s has no rule for %s\n", m_CallID.c_str(),
           GetCurStateName().c_str(), m_pService->GetMsgName(message.GetMsgID()));
  return true;
}

void QVcallsession::StopStateTimer() {
  if (m_StateTimerID == 0) return;
  m_pService->StopTimer(m_StateTimerID);
  m_StateTimerID = 0;
}

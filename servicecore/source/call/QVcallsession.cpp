#include "servicecore/source/call/QVcallsession.h"

#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore_trace.h"

QVcallsession::QVcallsession(QVCallStateMachine* service, uint32_f objectId,
                             const CScriptTable* machine, const std::string& callId)
    : fsm::CFsmObject<CallMsg>(objectId, machine), m_CallID(callId), m_pService(service) {
  if (!service) return;
  m_HasG711 = service->m_bCodecPCMU;
  m_HasPCMA = service->m_bCodecPCMA;
  m_HasG729 = service->m_bCodecG729;
  m_HasSILK8K = service->m_bCodecSILK8K;
  m_HasSpareAudio = service->m_bCodecSpare;
  m_HasSILK16K = service->m_bCodecSILK16K;
  m_HasILBC = service->m_bCodecILBC;
  m_HasAMR = service->m_bCodecAMR;
  m_HasX264 = service->m_bCodecH264;
  m_HasVP8 = service->m_bCodecVP8;
  m_bAUDIO_RTCP_NACK = service->m_bAUDIO_RTCP_NACK;
  m_bVIDEO_RTCP_NACK = service->m_bVIDEO_RTCP_NACK;
}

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

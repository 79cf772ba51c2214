/*
 * Carries one call through its states: the current state id selects the handler for each entry and
 * exit, and the handlers use the helpers here to build messages, send them, run the state timer
 * and look up the peer's codecs. The call id links the parts, since outgoing messages, timers and
 * self-posted errors all carry it. One timer id is shared by all states, so at most one timer runs
 * per call. The constructor accepts a null service, but sending, posting and starting a timer
 * dereference it.
 */
#include "servicecore/source/call/QVcallsession.h"

#include <strings.h>

#include <algorithm>

#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore_trace.h"

QVcallsession::QVcallsession(QVCallStateMachine* service, uint32_f objectId,
                             const CScriptTable* machine, const std::string& callId)
    : fsm::CFsmObject<CallMsg>(objectId, machine), m_CallID(callId), m_pService(service) {
  // Without a service the switches keep the defaults of the class: spare audio and AMR off, the
  // others on.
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

// With no timer running this does not touch the service, so a session built without one can be
// destroyed.
QVcallsession::~QVcallsession() { StopStateTimer(); }

bool QVcallsession::OnEnterState(const CallMsg& message) {
  // Has to come before the handler, which may start a timer of its own; stopping afterwards would
  // kill the new one.
  StopStateTimer();
  QV_TRACE("<%-64s> --- enter state: <%s>", m_CallID.c_str(), GetCurStateName().c_str());
  switch (GetCurStateID()) {
    case stSend100TryWaitUserAlerting: HandleEnterSend100TryWaitUserAlerting(message); break;
    case stSend180WaitUserAnswer: HandleEnterSend180WaitUserAnswer(message); break;
    case stSend200WaitACK: HandleEnterSend200WaitACK(message); break;
    case stSendRefuseWaitACK: HandleEnterSendRefuseWaitACK(message); break;
    case stOutSendInviteWaitCTAlerting: HandleEnterOutSendInviteWaitCTAlerting(message); break;
    case stOutRecv180WaitCTAnswer: HandleEnterOutRecv180WaitCTAnswer(message); break;
    case stVoipTalking: HandleEnterVoipTalking(message); break;
    case stSendCancelWait200: HandleEnterSendCancelWait200(message); break;
    case stContinueWaitBye200: HandleEnterContinueWaitBye200(message); break;
    case stEnd: HandleEnterEnd(message); break;
    default: break;
  }
  return false;
}

bool QVcallsession::OnExitState(const CallMsg& message) {
  QV_TRACE("<%-64s> --- exit state: <%s>", m_CallID.c_str(), GetCurStateName().c_str());
  // Relies on the current state still being the one that is left. That state's timer may still be
  // running here; the next entry stops it. stSendRefuseWaitACK and stEnd have nothing to do on
  // leaving.
  switch (GetCurStateID()) {
    case stSend100TryWaitUserAlerting: HandleExitSend100TryWaitUserAlerting(message); break;
    case stSend180WaitUserAnswer: HandleExitSend180WaitUserAnswer(message); break;
    case stSend200WaitACK: HandleExitSend200WaitACK(message); break;
    case stOutSendInviteWaitCTAlerting: HandleExitOutSendInviteWaitCTAlerting(message); break;
    case stOutRecv180WaitCTAnswer: HandleExitOutRecv180WaitCTAnswer(message); break;
    case stVoipTalking: HandleExitVoipTalking(message); break;
    case stSendCancelWait200: HandleExitSendCancelWait200(message); break;
    case stContinueWaitBye200: HandleExitContinueWaitBye200(message); break;
    default: break;
  }
  return true;
}

bool QVcallsession::OnUnexpectedEvent(const CallMsg& message) {
  const char* name = m_pService->GetMsgName(message.GetMsgID());
  const int status = static_cast<int>(message.GetStatus());
  QV_TRACE("<%s>OnUnexpectedEvent,msgid=%u,<%s><%d> at state<%s>", m_CallID.c_str(),
           static_cast<unsigned>(message.GetMsgID()), name, status, GetCurStateName().c_str());
  if (message.GetMsgID() == CallMsg_ProtoBuf_Event15) {
    CallMsg answer = NewMsg(CallMsg_User_Event16);
    answer.m_Cause = "0";
    SendMsg(answer);
  } else if (message.GetMsgID() != CallMsg_User_Refuse) {
    // A client's refusal that arrives in a state without a rule for it gets the plain trace above
    // but not this warning.
    QV_TRACE("<%s>[warnning] Recv Unexpected msg<%s><%d> at state<%s>", m_CallID.c_str(),
             m_pService->GetMsgName(message.GetMsgID()), status, GetCurStateName().c_str());
  }
  return true;
}

void QVcallsession::setRemoteVideoPayload(uint32_t payload) {
  m_RemoteVideoPayload = payload;
  m_HaveVideo = true;
}

void QVcallsession::setVideoCodecPayload(uint32_t payload) {
  m_VideoCodecPayload = payload;
  m_HaveVideo = true;
}

const SessionCodec& QVcallsession::FindCodecByName(const std::string& name) const {
  // The result is a reference, so the "no codec" record must outlive the call; one constant object
  // serves all misses.
  static const SessionCodec none;
  // The first match in the peer's order wins. The returned reference points into the vector and
  // holds only until the list changes.
  for (const SessionCodec& codec : m_RemoteAudioCodecs) {
    if (strcasecmp(codec.mName.c_str(), name.c_str()) == 0) return codec;
  }
  return none;
}

const SessionCodec& QVcallsession::FindCodecByPayload(int32_t payload) const {
  static const SessionCodec none;
  for (const SessionCodec& codec : m_RemoteAudioCodecs) {
    if (codec.mPayload == payload) return codec;
  }
  return none;
}

bool QVcallsession::HasCodecPayload(int32_t payload) const {
  // Tells a listed codec whose clock rate is 0 from a payload that is not listed, which a test of
  // mRate cannot do.
  return std::any_of(m_RemoteAudioCodecs.begin(), m_RemoteAudioCodecs.end(),
                     [payload](const SessionCodec& codec) { return codec.mPayload == payload; });
}

CallMsg QVcallsession::NewMsg(uint32_f msgId, uint32_f status) const {
  // The display number and the call type are not copied; handlers that send an invite set them on
  // the result.
  CallMsg message(msgId, status);
  message.m_CallID = m_CallID;
  message.m_Caller = m_Caller;
  message.m_Called = m_Called;
  if (!m_ExtraData.empty()) message.m_ExtraData = m_ExtraData;
  return message;
}

void QVcallsession::SendMsg(const CallMsg& message) {
  m_pService->SendCallSignalling(message);
  QV_TRACE("<%s> --> %-30s  status<%d> Send msg ", message.m_CallID.c_str(),
           m_pService->GetMsgName(message.GetMsgID()), static_cast<int>(message.GetStatus()));
}

void QVcallsession::SendToMyself(uint32_f status) {
  // Posted instead of handled at once, because the callers are in the middle of a state handler.
  // Only the call id and the status are filled.
  CallMsg message(CallSessionEvt_InterError, status);
  message.m_CallID = m_CallID;
  QV_TRACE("<%-64s> --> %-30s status<%d> Send to Myself", m_CallID.c_str(),
           m_pService->GetMsgName(message.GetMsgID()), static_cast<int>(status));
  m_pService->PostCallMsg(message);
}

void QVcallsession::StartStateTimer(int32_t intervalMs) {
  // Otherwise the id of a running timer would be overwritten and that timer could no longer be
  // stopped.
  StopStateTimer();
  m_StateTimerID = m_pService->StartTimer(m_CallID, intervalMs);
}

void QVcallsession::StopStateTimer() {
  // Makes a second stop harmless, so state entry, StartStateTimer and the destructor can all call
  // this unconditionally.
  if (m_StateTimerID == 0) return;
  m_pService->StopTimer(m_StateTimerID);
  m_StateTimerID = 0;
}

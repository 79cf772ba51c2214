#pragma once

#include <cstdint>
#include <string>

#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/FSM/fsmobject.h"

class QVCallStateMachine;

// One call: an FSM object of the "Common" machine, created and deleted by the call state machine
// on its event thread, keyed by its call id.
//
// The session copies the machine's codec and NACK switches when it is created.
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

  bool HaveVideo() const { return m_HaveVideo; }

  std::string m_CallID;
  std::string m_Caller;
  std::string m_Called;
  std::string m_disnumber;
  std::string m_ExtraData;
  int64_t m_CallType = 0;
  bool m_bCaller = false;
  bool m_HaveVideo = false;

  // Media of the call: engine channel and capture device ids (-1 none), local RTP ports.
  int32_t m_channelidAudio = -1;
  int32_t m_channelidVideo = -1;
  int32_t m_CaptureDeviceId = -1;
  uint16_t m_AudioPort = 0;
  uint16_t m_VideoPort = 0;

  // The machine's codec and NACK switches as they were when the call began.
  bool m_HasG711 = true;
  bool m_HasPCMA = true;
  bool m_HasG729 = true;
  bool m_HasSILK8K = true;
  bool m_HasSpareAudio = false;
  bool m_HasSILK16K = true;
  bool m_HasILBC = true;
  bool m_HasAMR = false;
  bool m_HasX264 = true;
  bool m_HasVP8 = true;
  bool m_bAUDIO_RTCP_NACK = true;
  bool m_bVIDEO_RTCP_NACK = true;

 private:
  void StopStateTimer();

  QVCallStateMachine* m_pService;  // not owned; outlives the session
  uint64_t m_StateTimerID = 0;     // 0: none running
};

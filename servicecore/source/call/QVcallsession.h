#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "servicecore/source/call/CallMsg.h"
#include "media/engine/interface/engine_types.h"
#include "servicecore/source/QVCallControl.h"
#include "servicecore/source/call/FSM/fsmobject.h"

class QVCallStateMachine;

// A codec of the peer's description (audio and video alike), or the codec an answer chose.
// mRate 0 means "no codec": the lookups answer such a record when nothing matches.
struct SessionCodec {
  std::string mName;     // rtpmap encoding name
  int64_t mRate = 0;     // clock rate
  int32_t mPayload = -1;
  bool mNack = false;    // the peer asked for NACK on this payload
};

// One call: an FSM object of the "Common" machine, created and deleted by the call state machine
// on its event thread, keyed by its call id.
//
// The session copies the machine's codec and NACK switches when it is created.
//
// Entering and leaving a state runs that state's handler (QVcallsession_handlers.cpp): the
// signalling the state sends, its timer, the reports to the client and the media procedures
// (QVcallsession_media.cpp). Every entry first stops the timer of the state left. A failure
// inside a handler is never returned: the session posts CallSessionEvt_InterError to itself and
// the script ends the call.
class QVcallsession : public fsm::CFsmObject<CallMsg> {
 public:
  QVcallsession(QVCallStateMachine* service, uint32_f objectId, const CScriptTable* machine,
                const std::string& callId);
  ~QVcallsession() override;

  bool OnEnterState(const CallMsg& message) override;
  bool OnExitState(const CallMsg& message) override;
  // A probe about the call (message 14) is answered with event 16, cause "0"; anything else that
  // the state has no rule for is logged.
  bool OnUnexpectedEvent(const CallMsg& message) override;

  bool HaveAudio() const { return m_HaveAudio; }
  bool HaveVideo() const { return m_HaveVideo; }
  // The chosen video codec (the peer's payload number, this side's): either means the call has video.
  void setRemoteVideoPayload(uint32_t payload);
  void setVideoCodecPayload(uint32_t payload);

  // Lookups in m_RemoteAudioCodecs; a record with mRate 0 and mPayload -1 when nothing matches.
  const SessionCodec& FindCodecByName(const std::string& name) const;  // ignoring case
  const SessionCodec& FindCodecByPayload(int32_t payload) const;
  bool HasCodecPayload(int32_t payload) const;

  // A message of this call: its id and status, the call id, both numbers and the extra data.
  CallMsg NewMsg(uint32_f msgId, uint32_f status = 0) const;
  // Sends a message through the machine's call-signalling layer (and so the service manager).
  // Sending never fails visibly: without a core or service manager only the log line is left.
  void SendMsg(const CallMsg& message);
  // Posts CallSessionEvt_InterError with the status to this call, handled after the current step.
  void SendToMyself(uint32_f status);
  // The state timer: expiry comes as CallSessionTimer_Expired for this call.
  void StartStateTimer(int32_t intervalMs);
  void StopStateTimer();
  // Deletes the call's channels and forgets its capture device (the ending handlers).
  void ReleaseMedia();

  std::string m_CallID;
  std::string m_Caller;
  std::string m_Called;
  std::string m_disnumber;
  std::string m_ExtraData;
  int64_t m_CallType = 0;  // 0 voice, 1 video, 2 audio started with the invite
  bool m_bCaller = false;  // an outgoing call: a received description is the answer
  bool m_HaveAudio = false;
  bool m_HaveVideo = false;

  // Media of the call: engine channel and capture device ids (-1 none), local RTP ports.
  int32_t m_channelidAudio = -1;
  int32_t m_channelidVideo = -1;
  int32_t m_CaptureDeviceId = -1;
  uint16_t m_AudioPort = 0;
  uint16_t m_VideoPort = 0;
  // The same ports as written into descriptions and given to the engine.
  uint16_t m_LocalAudioPort = 0;
  uint16_t m_LocalVideoPort = 0;

  // What the peer's description said: codecs of its offer (audio, then video, in its order), the
  // payload numbers of its video line, where its media go, and whether its audio is on hold.
  std::vector<SessionCodec> m_RemoteAudioCodecs;
  std::vector<uint32_t> m_RemoteVideoPayloads;
  std::string m_RemoteAudioIP;
  std::string m_RemoteVideoIP;
  uint16_t m_RemoteAudioPort = 0;
  uint16_t m_RemoteVideoPort = 0;
  uint32_t m_RemoteHold = 0;

  // The negotiated codecs: the peer's payload number and this side's (the key of the engine's
  // codec list) for audio and video, the peer's telephone-event payload, NACK agreed.
  uint32_t m_RemoteAudioPayload = 0;
  uint32_t m_AudioCodecPayload = 0;
  uint32_t m_RemoteVideoPayload = 0;
  uint32_t m_VideoCodecPayload = 0;
  uint32_t m_TelephoneEventPayload = 0;
  bool m_AudioNack = false;
  bool m_VideoNack = false;

  // Media type (0 voice, 1 video) of a pending switch request and of a switch answer; -1 none.
  int32_t m_SwitchRequestType = -1;
  int32_t m_SwitchResponseType = -1;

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
  // State handlers: each takes the message that triggered the transition.
  void HandleEnterSend100TryWaitUserAlerting(const CallMsg& message);
  void HandleEnterSend180WaitUserAnswer(const CallMsg& message);
  void HandleEnterSend200WaitACK(const CallMsg& message);
  void HandleEnterSendRefuseWaitACK(const CallMsg& message);
  void HandleEnterOutSendInviteWaitCTAlerting(const CallMsg& message);
  void HandleEnterOutRecv180WaitCTAnswer(const CallMsg& message);
  void HandleEnterVoipTalking(const CallMsg& message);
  void HandleEnterSendCancelWait200(const CallMsg& message);
  void HandleEnterContinueWaitBye200(const CallMsg& message);
  void HandleEnterEnd(const CallMsg& message);
  void HandleExitSend100TryWaitUserAlerting(const CallMsg& message);
  void HandleExitSend180WaitUserAnswer(const CallMsg& message);
  void HandleExitSend200WaitACK(const CallMsg& message);
  void HandleExitOutSendInviteWaitCTAlerting(const CallMsg& message);
  void HandleExitOutRecv180WaitCTAnswer(const CallMsg& message);
  void HandleExitVoipTalking(const CallMsg& message);
  void HandleExitSendCancelWait200(const CallMsg& message);
  void HandleExitContinueWaitBye200(const CallMsg& message);

  // An outgoing call's timer expiry (CANCEL, release 171504) or the peer's refusal (ACK, release
  // with its status); false for any other message.
  bool EndUnansweredCall(const CallMsg& message);
  // Parts of the talking state's entry.
  void RequestSwitchMedia(const CallMsg& message);
  void ReceiveSwitchRequest(const CallMsg& message);
  void AnswerSwitchRequest(const CallMsg& message);
  void ReceiveSwitchAnswer(const CallMsg& message);
  // An invite, 200 OK or switch message with the common fields and an SDP the builder filled.
  // The builder answers false when no description can be built.
  template <class Builder>
  bool SendWithSdp(CallMsg message, Builder build);
  // Reads a received description into the session and lets the message's copy go.
  void TakeRemoteSdp(const CallMsg& message);

  // Media procedures (QVcallsession_media.cpp). `handler` names the calling handler in logs.
  // The setups answer false when a channel cannot be created (the internal error is posted).
  bool SetUpAudioChannel(const char* handler);
  bool SetUpVideoChannel(const char* handler);
  void StartCamera(const char* handler);
  // Allocates a capture device of the camera for the video channel, rotates it and shows the
  // local view; the window's log line is "<logHead>QVML_set_local_video_window,<logTail>ret=...".
  void AttachCamera(const CameraInfo& camera, const std::string& logHead, const std::string& logTail);
  // False when a codec is missing (the internal error is posted, nothing started).
  bool StartTalkingMedia();
  // `variant`: "responseSwitchCallMedia" or "CallMsg_ProtoBuf_200OK".
  void StartSwitchVideo(const char* variant);
  // The video half of the talking start: false when the video codec is missing.
  bool StartVideo(const char* variant, bool restartCapture);
  void PrepareVideoCodec(mediaengine::VideoCodec& codec, const char* variant);
  void StopVideo();
  void StopTalkingMedia();
  void StartEarlyAudio();
  void StartEarlyAudioFrom180(const CallMsg& message);
  void StopEarlyAudio();
  void DeleteChannels();
  // An answer that refused video leaves the calling side without a video codec: the call goes
  // on as a voice call and its video channel and capture go.
  void DropRefusedVideo();

  QVCallStateMachine* m_pService;  // not owned; outlives the session
  uint64_t m_StateTimerID = 0;     // 0: none running
};

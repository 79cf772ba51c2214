// The call session's state handlers: what each state of "Common" sends on entry and exit, its
// timer, the reports to the client and which media procedures run.

#include <cstdint>
#include <memory>
#include <string>

#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// Media masks of the SDP builders.
constexpr int kCallSdpAudioMask = 1;
// Includes the bit of the audio mask, as 17 = 16 + 1.
constexpr int kCallSdpAudioVideoMask = 17;
// Refuse statuses the session sends of its own accord.
constexpr uint32_f kCallRefuseNoAnswer = 408;
// Used when the client refuses without giving a status, and when the peer never acknowledges the
// answer.
constexpr uint32_f kCallRefuseDeclined = 603;
// Release reasons of an outgoing call.
constexpr int32_t kCallReleaseNoAnswerInTime = 171504;
// Reported when a handler's own posted error ends the call while the invite is still waiting.
constexpr int32_t kCallReleaseInternalError = 171505;
// Reported when the connector signals an error while the invite is waiting.
constexpr int32_t kCallReleaseNotDelivered = 171506;
// A call of this type starts audio before it is answered; the two outgoing waiting states start it
// on entry and stop it on exit.
constexpr int64_t kCallTypeEarlyAudio = 2;

}  // namespace

// Hands the builder an empty description and sends the message only if the builder accepts it. The
// message is taken by value, so the caller's copy never gains the description. On false nothing
// has been sent, and the caller decides what follows.
template <class Builder>
bool QVcallsession::SendWithSdp(CallMsg message, Builder build) {
  auto sdp = std::make_shared<SdpSession>();
  if (!build(*sdp)) return false;
  message.m_pData = sdp;
  SendMsg(message);
  return true;
}

// Dereferences m_pData, so the caller must have checked that the message carries a description.
void QVcallsession::TakeRemoteSdp(const CallMsg& message) {
  m_pService->DecodeSdpToSession(*message.m_pData, this);
}

// --- Incoming call --------------------------------------------------------------------------

void QVcallsession::HandleEnterSend100TryWaitUserAlerting(const CallMsg& message) {
  // Without the caller's description there is nothing to negotiate, so neither the 100 Try nor the
  // report to the client goes out; the posted error ends the call.
  if (!message.m_pData) {
    QV_TRACE("<%-64s>HandleEnterSend100TryWaitUserAlerting,msg.m_pData == NULL", m_CallID.c_str());
    SendToMyself(0);
    return;
  }
  TakeRemoteSdp(message);
  // Comes after the decoding so that it overrides what the description said: a video invite on a
  // device without a camera is reported to the client as 0, a voice call.
  if (m_pService->m_CameraCount < 1) m_HaveVideo = false;
  SendMsg(NewMsg(CallMsg_User_100Try));
  m_pService->ReportIncomingCall(HaveVideo() ? 1 : 0, message.m_CallID, message.m_Called);
}

void QVcallsession::HandleEnterSend180WaitUserAnswer(const CallMsg&) {
  SendMsg(NewMsg(CallMsg_User_180Ring));
  // Limits how long the client may take to answer; the exit handler turns the expiry into a
  // refusal with 408.
  StartStateTimer(CallStateTimerMs(stSend180WaitUserAnswer));
}

void QVcallsession::HandleEnterSend200WaitACK(const CallMsg&) {
  // Makes this the service's current call before any media exist. Leaving the talking state takes
  // it back.
  m_pService->m_pCurrentSession.store(this);
  // A failed setup has already posted the internal error, so the handler just leaves: no 200 OK is
  // sent and no timer starts.
  if (!SetUpAudioChannel("HandleEnterSend200WaitACK")) return;
  if (HaveVideo()) {
    // The channel must exist before the camera starts, since the capture device is allocated for
    // that channel.
    if (!SetUpVideoChannel("HandleEnterSend200WaitACK")) return;
    StartCamera("HandleEnterSend200WaitACK");
  }
  const int mask = HaveVideo() ? kCallSdpAudioVideoMask : kCallSdpAudioMask;
  const bool sent = SendWithSdp(NewMsg(CallMsg_User_200OK), [&](SdpSession& sdp) {
    return m_pService->BuilderSdpResponse(sdp, mask, *this);
  });
  if (!sent) {
    QV_TRACE("<%-64s>HandleEnterSend200WaitACK,BuilderSdpResponse,ret=%d", m_CallID.c_str(), 0);
    // The peer has received no 200 OK at this point. The posted error leads to the exit handler,
    // which frees the channels made above.
    SendToMyself(0);
    return;
  }
  // Waits for the caller's ACK; on expiry the exit handler refuses the call with 603.
  StartStateTimer(CallStateTimerMs(stSend200WaitACK));
}

void QVcallsession::HandleEnterSendRefuseWaitACK(const CallMsg& message) {
  // Status 0 stands for "none given": a message with 0 sends 603, one with 486 sends 486.
  const uint32_f status = message.GetStatus() != 0 ? message.GetStatus() : kCallRefuseDeclined;
  SendMsg(NewMsg(CallMsg_User_Refuse, status));
  // The client hears of the release at once; the wait for the ACK that follows concerns only the
  // signalling.
  m_pService->ReportCallReleased(m_CallID);
  StartStateTimer(CallStateTimerMs(stSendRefuseWaitACK));
}

void QVcallsession::HandleExitSend100TryWaitUserAlerting(const CallMsg& message) {
  // Only the caller's cancel needs work here. It is confirmed with a 200 OK without a description,
  // and no media are freed because an incoming call creates its channels only on entering
  // stSend200WaitACK.
  if (message.GetMsgID() != CallMsg_ProtoBuf_Cancel) return;
  SendMsg(NewMsg(CallMsg_User_200OK));
  m_pService->ReportCallReleased(m_CallID);
}

void QVcallsession::HandleExitSend180WaitUserAnswer(const CallMsg& message) {
  if (message.GetMsgID() == CallMsg_ProtoBuf_Cancel) {
    SendMsg(NewMsg(CallMsg_User_200OK));
    m_pService->ReportCallReleased(m_CallID);
  } else if (message.GetMsgID() == CallSessionTimer_Expired) {
    // The client did not answer in time, so the caller gets 408 and the client a release with
    // reason 0.
    SendMsg(NewMsg(CallMsg_User_Refuse, kCallRefuseNoAnswer));
    m_pService->ReportCallReleasedWithReason(m_CallID, 0);
  }
}

void QVcallsession::HandleExitSend200WaitACK(const CallMsg& message) {
  // The channels already exist in this state, so every ending below frees them. An ACK matches no
  // case and leaves them in place for the talking state.
  switch (message.GetMsgID()) {
    case CallSessionTimer_Expired:
      SendMsg(NewMsg(CallMsg_User_Refuse, kCallRefuseDeclined));
      ReleaseMedia();
      m_pService->ReportCallReleasedWithReason(m_CallID, 0);
      break;
    // Both failures end the call locally; no message goes to the peer.
    case CallMsg_Connector_Err:
    case CallSessionEvt_InterError:
      ReleaseMedia();
      m_pService->ReportCallReleasedWithReason(m_CallID, 0);
      break;
    // A cancel that crossed the answer ends the call as a hang-up would: the caller gave up, and
    // a caller that took the answer acknowledges it and hangs up, to a call gone by then.
    case CallMsg_ProtoBuf_Cancel:
    case CallMsg_ProtoBuf_BYE:
      SendMsg(NewMsg(CallMsg_User_200OK));
      ReleaseMedia();
      m_pService->ReportCallReleased(m_CallID);
      break;
    case CallMsg_User_BYE:
      // The BYE leaves here because the state entered next only waits for its answer and does not
      // send one itself.
      SendMsg(NewMsg(CallMsg_User_BYE));
      HandleEnterContinueWaitBye200(message);
      ReleaseMedia();
      m_pService->ReportCallReleased(m_CallID);
      break;
    default:
      break;
  }
}

// --- Outgoing call --------------------------------------------------------------------------

void QVcallsession::HandleEnterOutSendInviteWaitCTAlerting(const CallMsg&) {
  // Prepared first but sent only after the channels are set up, so a failed setup means that the
  // peer never hears of the call.
  CallMsg invite = NewMsg(CallMsg_User_Invite);
  invite.m_disnumber = m_disnumber;
  invite.m_CallType = m_CallType;
  invite.m_UserDataForInvite = m_pService->InviteUserData();
  if (!SetUpAudioChannel("HandleEnterOutSendInviteWaitCTAlerting")) return;
  // Placed before the video setup and the choice of the mask, so without a camera both the channel
  // and the offer are audio only.
  if (m_pService->m_CameraCount < 1) m_HaveVideo = false;
  if (HaveVideo()) {
    if (!SetUpVideoChannel("HandleEnterOutSendInviteWaitCTAlerting")) return;
    // Video needs at least one of the two codecs switched on. With both off, the call ends with an
    // internal error before any invite is sent.
    if (!m_HasX264 && !m_HasVP8) {
      QV_TRACE("<%-64s>HandleEnterOutSendInviteWaitCTAlerting,ERR,HaveVideo=%d,m_HasX264=%d",
               m_CallID.c_str(), HaveVideo() ? 1 : 0, m_HasX264 ? 1 : 0);
      SendToMyself(0);
      return;
    }
    StartCamera("HandleEnterOutSendInviteWaitCTAlerting");
  }
  const int mask = HaveVideo() ? kCallSdpAudioVideoMask : kCallSdpAudioMask;
  // The offer builder's outcome is not consulted: the lambda answers true, so the invite goes out
  // in any case.
  SendWithSdp(invite, [&](SdpSession& sdp) {
    m_pService->BuildOfferSdp(sdp, mask, *this);
    return true;
  });
  QV_TRACE("<%-64s>HandleEnterOutSendInviteWaitCTAlerting,m_CallType=%d\r\n", m_CallID.c_str(),
           static_cast<int>(m_CallType));
  if (m_CallType == kCallTypeEarlyAudio) StartEarlyAudio();
  StartStateTimer(CallStateTimerMs(stOutSendInviteWaitCTAlerting));
}

void QVcallsession::HandleExitOutSendInviteWaitCTAlerting(const CallMsg& message) {
  QV_TRACE("<%-64s>HandleExitOutSendInviteWaitCTAlerting,m_CallType=%d\r\n", m_CallID.c_str(),
           static_cast<int>(m_CallType));
  // Runs for every way out and before anything else, so early audio is stopped before ReleaseMedia
  // can delete its channel.
  if (m_CallType == kCallTypeEarlyAudio) StopEarlyAudio();
  // Expiry and refusal are treated alike in both outgoing waiting states, hence the shared method;
  // true means the call is already wound up.
  if (EndUnansweredCall(message)) return;
  switch (message.GetMsgID()) {
    // The invite did not get through, so no cancel is sent, unlike on a timeout.
    case CallMsg_Connector_Err:
      ReleaseMedia();
      m_pService->ReportCallReleasedWithReason(m_CallID, kCallReleaseNotDelivered);
      break;
    case CallSessionEvt_InterError:
      ReleaseMedia();
      m_pService->ReportCallReleasedWithReason(m_CallID, kCallReleaseInternalError);
      break;
    case CallMsg_ProtoBuf_200OK:
      // An answer without a description is not acknowledged; the posted error ends the call
      // instead.
      if (!message.m_pData) {
        QV_TRACE("<%-64s>%s,msg.m_pData == NULL", m_CallID.c_str(),
                 "HandleExitOutSendInviteWaitCTAlerting");
        SendToMyself(0);
        break;
      }
      // Reading the answer here means that the negotiated codecs are known when the talking state
      // is entered and starts the media.
      TakeRemoteSdp(message);
      SendMsg(NewMsg(CallMsg_User_ACK));
      break;
    default:
      break;
  }
}

void QVcallsession::HandleEnterOutRecv180WaitCTAnswer(const CallMsg& message) {
  // Kept in the session so that NewMsg repeats it in later messages; an empty text does not erase
  // an earlier one.
  if (!message.m_ExtraData.empty()) m_ExtraData = message.m_ExtraData;
  // The client gets both reports, proceeding before alerting, for the one message that led here.
  m_pService->ReportCallProceeding(m_CallID);
  m_pService->ReportCallAlerting(m_CallID);
  QV_TRACE("<%-64s>HandleEnterOutRecv180WaitCTAnswer,m_CallType=%d,eventID=%u\r\n",
           m_CallID.c_str(), static_cast<int>(m_CallType),
           static_cast<unsigned>(message.GetMsgID()));
  if (m_CallType == kCallTypeEarlyAudio) StartEarlyAudioFrom180(message);
  StartStateTimer(CallStateTimerMs(stOutRecv180WaitCTAnswer));
}

void QVcallsession::HandleExitOutRecv180WaitCTAnswer(const CallMsg& message) {
  QV_TRACE("<%-64s>HandleExitOutRecv180WaitCTAnswer,m_CallType=%d,eventID=%u\r\n",
           m_CallID.c_str(), static_cast<int>(m_CallType),
           static_cast<unsigned>(message.GetMsgID()));
  if (m_CallType == kCallTypeEarlyAudio) StopEarlyAudio();
  switch (message.GetMsgID()) {
    case CallMsg_ProtoBuf_200OK:
      if (!message.m_pData) {
        QV_TRACE("<%-64s>HandleExitOutRecv180WaitCTAnswer,msg.m_pData == NULL", m_CallID.c_str());
        SendToMyself(0);
        break;
      }
      TakeRemoteSdp(message);
      // Sent only after the description has been read, and without one of its own.
      SendMsg(NewMsg(CallMsg_User_ACK));
      break;
    default:
      // Acts on an expiry or a refusal; any other message passes through without effect, so the
      // result is not needed.
      EndUnansweredCall(message);
      break;
  }
}

bool QVcallsession::EndUnansweredCall(const CallMsg& message) {
  if (message.GetMsgID() == CallSessionTimer_Expired) {
    // The peer is told first, then the media go, and the client's report comes last.
    SendMsg(NewMsg(CallMsg_User_Cancel));
    ReleaseMedia();
    m_pService->ReportCallReleasedWithReason(m_CallID, kCallReleaseNoAnswerInTime);
    return true;
  }
  if (message.GetMsgID() == CallMsg_ProtoBuf_Refuse) {
    SendMsg(NewMsg(CallMsg_User_ACK));
    ReleaseMedia();
    // The peer's status becomes the client's release reason unchanged: a refusal with 603 is
    // reported as 603.
    m_pService->ReportCallReleasedWithReason(m_CallID, static_cast<int32_t>(message.GetStatus()));
    return true;
  }
  return false;
}

// --- Both sides -----------------------------------------------------------------------------

void QVcallsession::HandleEnterVoipTalking(const CallMsg& message) {
  QV_TRACE("<%-64s>HandleEnterVoipTalking,eventid=%d,laststat=%d,stat=%d", m_CallID.c_str(),
           static_cast<int>(message.GetMsgID()), static_cast<int>(GetPrevStateID()),
           static_cast<int>(GetCurStateID()));
  // Repeated on each entry, because a description read since the last check may have turned video
  // on again.
  if (m_pService->m_CameraCount < 1) m_HaveVideo = false;
  // The state is entered again for every step of a media switch. Those steps return from their
  // case, so running audio is not restarted and the call is not reported as answered twice.
  switch (message.GetMsgID()) {
    case CallMsg_User_SwitchCallMediaType:
      RequestSwitchMedia(message);
      return;
    case CallMsg_ProtoBuf_Invite:
      ReceiveSwitchRequest(message);
      return;
    case CallMsg_User_SwitchCallMediaTypeResponse:
      AnswerSwitchRequest(message);
      return;
    case CallMsg_ProtoBuf_200OK:
      // The same message id has two meanings: coming from an outgoing waiting state it answers the
      // call, coming from the talking state it answers a media switch.
      if (GetPrevStateID() == stVoipTalking && message.m_pData) {
        ReceiveSwitchAnswer(message);
        return;
      }
      break;
    default:
      break;
  }
  // Reported only when the media run; after a failure the internal error is already posted and the
  // client hears of a release instead.
  if (StartTalkingMedia()) m_pService->ReportCallAnswered(m_CallID);
}

void QVcallsession::RequestSwitchMedia(const CallMsg& message) {
  // The client's message carries the wanted media in its call type: 0 asks for voice, 1 for video.
  m_SwitchRequestType = static_cast<int32_t>(message.m_CallType);
  CallMsg invite = NewMsg(CallMsg_User_Invite);
  invite.m_disnumber = m_disnumber;
  // The invite keeps the type the call began with; the wanted media appear only in the
  // description.
  invite.m_CallType = m_CallType;
  SendWithSdp(invite, [&](SdpSession& sdp) {
    m_pService->BuildSwitchMediaOfferSdp(sdp, m_SwitchRequestType, *this);
    return true;
  });
  // Going down to voice takes effect at once, without waiting for the peer's answer.
  if (m_SwitchRequestType == 0) StopVideo();
}

void QVcallsession::ReceiveSwitchRequest(const CallMsg& message) {
  if (!message.m_pData) {
    QV_TRACE("<%-64s>HandleEnterVoipTalking,CallMsg_ProtoBuf_Invite\xEF\xBC\x8Cmsg.m_pData == NULL",
             m_CallID.c_str());
    SendToMyself(0);
    return;
  }
  m_pService->DecodeSdpVideoDirection(*message.m_pData, this);
  // A pending switch to voice needs no consent, so video stops before the client has been asked.
  if (m_SwitchRequestType == 0) StopVideo();
  if (HaveVideo()) m_pService->ReportSwitchCallMediaTypeRequest(message.m_CallID, m_SwitchRequestType);
}

void QVcallsession::AnswerSwitchRequest(const CallMsg& message) {
  m_SwitchResponseType = static_cast<int32_t>(message.m_CallType);
  SendWithSdp(NewMsg(CallMsg_User_200OK), [&](SdpSession& sdp) {
    return m_pService->BuilderTalkingSwitchCallMediaSdpResponse(sdp, m_SwitchResponseType, *this);
  });
  // Voice wins if either side chose it: request 1 with answer 0 stops the video, while request 1
  // with answer 1 goes on to start it below.
  if (m_SwitchRequestType == 0 || m_SwitchResponseType == 0) StopVideo();
  if (m_SwitchResponseType == 1 && HaveVideo()) StartSwitchVideo("responseSwitchCallMedia");
}

void QVcallsession::ReceiveSwitchAnswer(const CallMsg& message) {
  m_pService->DecodeSdpVideoDirection(*message.m_pData, this);
  // The acknowledgement goes out before the video is started, so a slow camera start does not hold
  // it back.
  SendMsg(NewMsg(CallMsg_User_ACK));
  if (m_SwitchResponseType == 1 && HaveVideo()) StartSwitchVideo("CallMsg_ProtoBuf_200OK");
  if (HaveVideo()) m_pService->ReportSwitchCallMediaTypeResponse(message.m_CallID, m_SwitchResponseType);
}

void QVcallsession::HandleExitVoipTalking(const CallMsg& message) {
  QV_TRACE("<%-64s>HandleExitVoipTalking,eventid=%d,laststat=%d,stat=%d", m_CallID.c_str(),
           static_cast<int>(message.GetMsgID()), static_cast<int>(GetPrevStateID()),
           static_cast<int>(GetCurStateID()));
  switch (message.GetMsgID()) {
    case CallMsg_User_SwitchCallMediaType:
    case CallMsg_ProtoBuf_Invite:
    case CallMsg_User_SwitchCallMediaTypeResponse:
    case CallMsg_ProtoBuf_200OK:
      return;  // the call stays in the talking state
    default:
      break;
  }
  // Reached only when the call really ends. The media are stopped here, before the cases below
  // delete the channels they run on.
  StopTalkingMedia();
  switch (message.GetMsgID()) {
    case CallMsg_ProtoBuf_BYE:
      // Confirms the peer's hang-up, which needs no further wait; when the client hangs up, a BYE
      // is sent instead.
      SendMsg(NewMsg(CallMsg_User_200OK));
      ReleaseMedia();
      m_pService->ReportCallReleased(m_CallID);
      break;
    case CallMsg_User_BYE:
      ReleaseMedia();
      // The hang-up is on its way before the client hears of the release: the end of a call
      // may let the link go.
      SendMsg(NewMsg(CallMsg_User_BYE));
      m_pService->ReportCallReleased(m_CallID);
      break;
    // The client is given reason 0, and the peer is sent nothing.
    case CallSessionEvt_InterError:
      ReleaseMedia();
      m_pService->ReportCallReleasedWithReason(m_CallID, 0);
      break;
    default:
      break;
  }
  // A failed exchange writes the value it found into its first argument, so a local copy is
  // passed. The pointer is cleared only while it still names this call; if another session has
  // become current, it stays.
  QVcallsession* self = this;
  m_pService->m_pCurrentSession.compare_exchange_strong(self, nullptr);
}

// --- Ending ---------------------------------------------------------------------------------

void QVcallsession::HandleEnterSendCancelWait200(const CallMsg&) {
  // The client is done with the call as soon as the cancel is sent: media go and the release is
  // reported at once. The timer only bounds the wait for the peer's confirmation.
  SendMsg(NewMsg(CallMsg_User_Cancel));
  ReleaseMedia();
  m_pService->ReportCallReleasedWithReason(m_CallID, 0);
  StartStateTimer(CallStateTimerMs(stSendCancelWait200));
}

// Both 200s end the wait: the cancel's, and the invite's when the answer crossed the cancel. Only
// the invite's carries the callee's session description; the callee took the call then, and is
// left waiting for an acknowledgement unless it is acknowledged and hung up.
void QVcallsession::HandleExitSendCancelWait200(const CallMsg& message) {
  if (message.GetMsgID() != CallMsg_ProtoBuf_200OK || !message.m_pData) return;
  // Order matters: the ACK completes the answered invite, and only then can the BYE end the call
  // it set up.
  SendMsg(NewMsg(CallMsg_User_ACK));
  SendMsg(NewMsg(CallMsg_User_BYE));
}

// The BYE has gone already, as the state was left.
void QVcallsession::HandleEnterContinueWaitBye200(const CallMsg&) {
  // Bounds the wait, so a peer that never confirms cannot keep the session in this state.
  StartStateTimer(CallStateTimerMs(stContinueWaitBye200));
}

void QVcallsession::HandleExitContinueWaitBye200(const CallMsg& message) {
  // Both sides hung up at the same moment. The peer is waiting for an answer to its own BYE, so it
  // gets one although this call is already over.
  if (message.GetMsgID() == CallMsg_ProtoBuf_BYE) SendMsg(NewMsg(CallMsg_User_200OK));
}

// Covers endings that reached this state without ReleaseMedia; for the others the channels were
// deleted earlier.
void QVcallsession::HandleEnterEnd(const CallMsg&) { DeleteChannels(); }

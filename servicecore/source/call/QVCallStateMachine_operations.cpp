// The call-control operations: the ones that change a call post one message; settings are kept
// or go to the media engine at once. The video conference lives in QVCallStateMachine_conference.

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/base/clock.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

CallMsg CallOperationMessage(uint32_f msgId, const char* callId, uint32_f status = 0) {
  CallMsg message(msgId, status);
  message.m_CallID = callId ? callId : "";
  return message;
}

// A release reason as the call session sends it: 0 to 999 (175486 -> 486, negative -> 0).
uint32_f CallReleaseReason(int32_t reason) {
  if (reason < 0) return 0;
  return static_cast<uint32_f>(reason % 1000);
}

// Replaces the first "from" in text by "to"; false when there is none.
bool ReplaceFirstUserDataText(std::string& text, const char* from, const char* to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, std::strlen(from), to);
  return true;
}

}  // namespace

int QVCallStateMachine::setMediaTrace(bool on, const char* file, QVTraceLineCallback callback) {
  if (on) return m_MediaLayer.QVML_set_trace(file, callback);
  return m_MediaLayer.QVML_un_trace();
}

void QVCallStateMachine::setNetworkType(int32_t type) {
  const bool wasWifi = m_bWifi;
  m_bWifi = type == 1 || type == 5;  // wifi or wired LAN
  if (wasWifi == m_bWifi) return;
  std::lock_guard guard(m_SessionMutex);
  for (const auto& entry : m_SessionMap) {
    m_MediaLayer.QVML_set_network_type(entry.second->m_channelidAudio,
                                       entry.second->m_channelidVideo, m_bWifi);
  }
}

void QVCallStateMachine::setLocalIP(const char* ip) { m_LocalIP = ip ? ip : ""; }
void QVCallStateMachine::setSelfSipNo(const char* sipNo) { m_SelfSipNo = sipNo ? sipNo : ""; }
void QVCallStateMachine::setSelfAccount(const char* account) {
  m_SelfAccount = account ? account : "";
}

std::string QVCallStateMachine::GenerateCallID() {
  const auto seconds = static_cast<time_t>(foundation::clock().now());
  tm local{};
  localtime_r(&seconds, &local);
  const uint32_t counter = ++m_CallIDCounter;
  std::string id = "QV" + std::to_string(counter) + std::to_string(local.tm_hour) +
                   std::to_string(local.tm_min) + std::to_string(local.tm_sec) + "@" + m_LocalIP;
  QV_TRACE("[call function]%s,<%-64s>\n", "GenerateCallID", id.c_str());
  return id;
}

int QVCallStateMachine::makeCall(const char* callId, int32_t callType, const char* called) {
  CallMsg message = CallOperationMessage(CallMsg_User_Invite, callId);
  message.m_CallType = callType;
  message.m_Called = called ? called : "";
  PostCallMsg(message);
  return 0;
}

int QVCallStateMachine::acceptCall(const char* callId, int32_t) {
  PostCallMsg(CallOperationMessage(CallMsg_User_200OK, callId));
  return 0;
}

int QVCallStateMachine::alertingCall(const char* callId) {
  PostCallMsg(CallOperationMessage(CallMsg_User_180Ring, callId));
  return 0;
}

int QVCallStateMachine::releaseCall(const char* callId, int32_t reason) {
  PostCallMsg(CallOperationMessage(CallMsg_User_BYE, callId, CallReleaseReason(reason)));
  return 0;
}

int QVCallStateMachine::rejectCall(const char* callId) {
  PostCallMsg(CallOperationMessage(CallMsg_User_Refuse, callId));
  return 0;
}

int QVCallStateMachine::cancelCall(const char* callId) {
  PostCallEvent(callId, static_cast<int32_t>(CallMsg_User_Cancel));
  return 0;
}

int QVCallStateMachine::TcpProtolBufEventReport(const uint8_t* frame, int32_t length) {
  QVcallProtobufLayer layer;
  const int result = layer.DecodeCallEventProtobuf(frame, length);
  // Only a pushed event that filled its message goes on: an unparsable frame, an answer, an
  // unhandled event or one without a call id would otherwise reach the machine as an invite
  // with no call behind it.
  if (result == qvproto::kCallEventCodingFailed || layer.m_CallMsg.m_CallID.empty()) return result;
  {
    std::lock_guard guard(m_QueueMutex);
    QV_TRACE("TcpProtolBufEventReport,msgid=%d,[%s]\r\n", static_cast<int>(layer.m_CallMsg.GetMsgID()),
             GetMsgName(layer.m_CallMsg.GetMsgID()));
    m_MsgQueue.push_back(layer.m_CallMsg);
  }
  WakeUpEventThread();
  RestartEventThreadIfOver();
  return result;
}

int QVCallStateMachine::setVideoView(void* view, void* localView) {
  m_pRemoteView.store(view);
  m_pLocalView.store(localView);
  return 0;
}

int QVCallStateMachine::getCameraInfo(CameraInfo** cameras) {
  if (cameras && !m_pCameraInfo.empty()) *cameras = m_pCameraInfo.data();
  return m_CameraCount;
}

const char* QVCallStateMachine::getCurrentCall() {
  // A copy per calling thread: the session may end while the caller reads the id.
  thread_local std::string currentCallId;
  std::lock_guard guard(m_SessionMutex);
  QVcallsession* current = m_pCurrentSession.load();
  if (!current) return nullptr;
  currentCallId = current->m_CallID;
  return currentCallId.c_str();
}

bool QVCallStateMachine::getRecordingStatus() { return m_MediaLayer.QVML_get_recording_status(); }

int QVCallStateMachine::setLoudSpeakerStatus(bool on) {
  return m_MediaLayer.QVML_set_loudspeaker_status(on);
}

bool QVCallStateMachine::getLoudSpeakerStatus() {
  bool on = false;
  m_MediaLayer.QVML_get_loudpeaker_status(on);
  return on;
}

int QVCallStateMachine::setMute(bool on) { return m_MediaLayer.QVML_set_mute_status(on); }

bool QVCallStateMachine::getMuteStatus() {
  bool on = false;
  m_MediaLayer.QVML_get_mute_status(on);
  return on;
}

void QVCallStateMachine::setVideoBitRates(int32_t bitrate) { m_VideoBitRates.store(bitrate); }

int QVCallStateMachine::sendDTMF(const char* callId, char digit) {
  int result = kCallNoSession;
  WithSession(callId ? callId : "", [&](QVcallsession& session) {
    result = m_MediaLayer.QVML_send_dtmf(session.m_channelidAudio, digit);
  });
  return result;
}

int QVCallStateMachine::setUserData(int32_t type, const char* data) {
  QV_TRACE("setUserData ,(type=%d ,data[%s]) \n", type, data ? data : "NULL");
  if (type == 2) {
    std::lock_guard guard(m_UserDataMutex);
    m_InviteUserData = data ? data : "";
    return 0;
  }
  // Types 0 and 1 are accepted and carry nothing.
  if (type == 0 || type == 1) return 0;
  return kCallBadUserDataType;
}

std::string QVCallStateMachine::InviteUserData() {
  std::lock_guard guard(m_UserDataMutex);
  return m_InviteUserData;
}

int QVCallStateMachine::getUserData(int32_t type, char* buffer, int32_t size) {
  // A buffer without room for its terminating zero is refused like a missing one.
  if (!buffer || size < 1) return kCallNoSession;
  std::memset(buffer, 0, static_cast<size_t>(size));
  if (type != 0 && type != 1 && type != 2) return kCallBadUserDataType;
  if (type == 2) {
    std::lock_guard guard(m_UserDataMutex);
    // The peer's conference type as this side reads it: 0 becomes 1, else 3 becomes 2.
    if (!ReplaceFirstUserDataText(m_PeerInviteUserData, "conftype=0", "conftype=1")) {
      ReplaceFirstUserDataText(m_PeerInviteUserData, "conftype=3", "conftype=2");
    }
    std::strncpy(buffer, m_PeerInviteUserData.c_str(), static_cast<size_t>(size));
    buffer[size - 1] = '\0';
  }
  QV_TRACE("getUserData ,(type=%d ,buffer[%s]) \n", type, buffer);
  return 0;
}


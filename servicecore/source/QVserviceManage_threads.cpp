// The service manager's two threads: the request thread takes requests from the request queue,
// guards the request rate and hands each to the transport; the response thread takes answers and
// pushes from the response queue, dispatches them and answers locally what timed out.

#include "servicecore/source/QVserviceManage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/base/clock.h"
#include "servicecore/source/QVTransport.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr std::size_t kCallIdMax = 64;
constexpr int kSendAttempts = 2;
// A wait that failed is not retried at once, so that a broken pipe cannot spin a thread.
constexpr int32_t kWaitErrorPauseMicroseconds = 100000;

}  // namespace

void* QVserviceManage::DoReqProc_QVserviceManage(void* manager) {
  auto* self = static_cast<QVserviceManage*>(manager);
  while (self->IsReqProcessing.load() != PROCESS_STATUS_STOP) self->ReqMessageProcess();
  self->IsReqProcessing = PROCESS_STATUS_OVER;
  QV_TRACE("DoReqProc_QVserviceManage IsReqProcessing=PROCESS_STATUS_OVER\n");
  return nullptr;
}

void* QVserviceManage::DoResProc_QVserviceManage(void* manager) {
  auto* self = static_cast<QVserviceManage*>(manager);
  while (self->IsResProcessing.load() != PROCESS_STATUS_STOP) self->ResMessageProcess();
  self->IsResProcessing = PROCESS_STATUS_OVER;
  QV_TRACE("DoResProc_QVserviceManage IsResProcessing=PROCESS_STATUS_OVER\n");
  return nullptr;
}

void QVserviceManage::ReqMessageProcess() {
  ServiceMessage record;
  // One reading of the clock decides both whether held work may go and how long to sleep
  // otherwise: a clock that moves between the two must not make the thread sleep past the room.
  // The guard's steady one, so that a change of the system's time cannot stretch the sleep.
  const double now = foundation::clock().steadyNow();
  const auto second = static_cast<int64_t>(std::floor(now));
  // A logout held for room goes first, then what the user asks for, then background work held
  // for room.
  if (!TakeHeldLogout(record, second) && GetReqMessage(record) != 0 && !TakeHeldBackground(record, second)) {
    // Idle: sleep until the next heartbeat is due or a request arrives. At least a second, so
    // that a keep-alive interval below one second cannot make the thread spin.
    double until = now + std::max(qvcore_keep_alive(&core_, 1), 1);
    // Held requests go out when the guard has room for them.
    if (!heldBackground_.empty() || heldLogout_) {
      const double opens = RoomOpensAt(second);
      NoteRoomOpensAt(opens);
      until = std::min(until, opens);
    }
    if (requestWake_.waitUntil(until) < 0) SleepMicroseconds(kWaitErrorPauseMicroseconds);
    return;
  }
  QV_TRACE("prototype=%u,protoclientno=%d \n", record.type, static_cast<int32_t>(record.clientNo));
  if (record.type == kLinkUnwantedMarkerType) {
    qvcore_close_unwanted_link(&core_);
    return;
  }
  // The server ends the session at its logout: a request that follows it on the link would come
  // from no one logged in. The client asks again after its next login.
  if (loggedOut_ && record.type != qvproto::kUserAuthType && record.type != kKeepAliveMarkerType) {
    RefuseAfterLogout(record);
    return;
  }
  // The client's login under way makes the session the core's relogin would: sent after it, the
  // relogin would only cancel it.
  if (record.type == qvproto::kUserAuthType && !record.clientLogin && ClientLoginPending()) {
    QV_TRACE("relogin not sent, the client's login is under way,protoclientno=%u \n", record.clientNo);
    PutLocalAnswer(qvproto::kUserAuthType, record.clientNo, kErrCancelledByLogin);
    return;
  }
  if (!ProtectServerCheck(record)) return;
  if (record.type == qvproto::kUserAuthType) {
    // The client hears that its login is under way before the requests it replaces end.
    PutLocalAnswer(qvproto::kUserAuthType, record.clientNo, kLoginUnderWay);
    if (record.clientLogin) {
      // The link takes them in order: the server ends those sessions before it takes the login.
      for (const ServiceMessage& logout : SupersedeLogoutsBefore(record)) SendRequest(logout);
    }
    ClearPendingRequests();
    DropHeldBackground();
    loggedOut_ = false;
  } else if (record.type == qvproto::kLogoutType) {
    DropHeldBackground();
    loggedOut_ = true;
  }
  if (record.type == kKeepAliveMarkerType) {
    qvcore_keep_alive(&core_, 0);
    return;
  }
  SendRequest(record);
}

void QVserviceManage::RefuseAfterLogout(const ServiceMessage& record) {
  QV_TRACE("request after the logout not sent,prototype=%u,protoclientno=%u \n", record.type, record.clientNo);
  if (record.type == qvproto::kCallSignallingType) {
    PostCallEvent(record.callId, CallMsg_Connector_Err);
  } else {
    PutLocalAnswer(record.type, record.clientNo, kErrLinkNotWanted);
  }
}

void QVserviceManage::SendRequest(const ServiceMessage& record) {
  const bool isLogin = record.type == qvproto::kUserAuthType;
  std::string host;
  int32_t port = 0;
  {
    std::lock_guard guard(addressLock_);
    host = connectorHost_;
    port = connectorPort_;
  }
  const auto* frame = reinterpret_cast<const uint8_t*>(record.data.data());
  const auto length = static_cast<int32_t>(record.data.size());
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    // The request is pending before its bytes leave: over a fast link its answer can reach the
    // response thread before the send returns, and must find the entry to end it.
    PendingRequest entry;
    entry.type = record.type;
    entry.status = kWaiting;
    entry.sentTime = GetTimeSeconds();
    entry.clientLogin = record.clientLogin;
    if (record.type == qvproto::kCallSignallingType) entry.callId = record.callId.substr(0, kCallIdMax);
    AddPendingRequest(record.clientNo, entry);
    // It sleeps until the oldest pending request can time out, and a send can outlast that.
    WakeResponseThread();
    const int sent = transport_send_message(frame, length, host.c_str(), port,
                                            isLogin ? kLinkModeConnect : kLinkModeExisting);
    QV_TRACE("ReqMessageProcess,transport_send_message,ret=%d\n", sent);
    transport_wakeup();
    if (sent == 0) {
      if (core_.m_callbacks.linkNotice) {
        core_.m_callbacks.linkNotice(&core_, 1, g_keepAliveIntervalMs);
      }
      return;
    }
    // A send that outlasted the response time-out has its result already: the time-out.
    if (!WithdrawPendingRequest(record.clientNo)) return;
    if (sent < 0) {
      RequestNotSent(record, kErrSendFailed);
      return;
    }
    // A login opens its own connection: one still being set up is dropped for a fresh try.
    if (isLogin && attempt + 1 < kSendAttempts) transport_close_all();
  }
  RequestNotSent(record, kErrNotSent);
}

void QVserviceManage::RequestNotSent(const ServiceMessage& record, int code) {
  if (record.type == qvproto::kCallSignallingType) {
    PostCallEvent(record.callId, CallMsg_Connector_Err);
  } else {
    PutLocalAnswer(record.type, record.clientNo, static_cast<uint32_t>(code));
  }
  // A failed send hints at a dead link: a heartbeat now tests it. A failed login does not, as it
  // had no link to test.
  qvcore_keep_alive(&core_, record.type == qvproto::kUserAuthType ? 1 : 0);
}

void QVserviceManage::ResMessageProcess() {
  ServiceMessage record;
  if (GetResMessage(record) != 0) {
    if (responseWake_.wait(ComputeResponseWait(), 0) < 0) SleepMicroseconds(kWaitErrorPauseMicroseconds);
    TimeOutCheck();
    return;
  }
  if (DispatchRecord(record) != 0) return;
  TimeOutCheck();
}

void QVserviceManage::PostCallEvent(const std::string& callId, int32_t messageId) {
  if (core_.m_callStateMachine) core_.m_callStateMachine->PostCallEvent(callId.c_str(), messageId);
}

// The transport's handlers, reconnects with their throttle, the pause and the keep-alive step.

#include "servicecore/source/servicecore_link.h"

#include <string>

#include "servicecore/source/QVTransport.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/common.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_trace.h"

namespace {


void setKeepAliveInterval(QVCore* core, int32_t ms) {
  g_keepAliveIntervalMs = ms;
  qvcore_set_keepalive_interval(core, ms);
}

}  // namespace

void on_server_core_ConnectErr(int32_t reason, const char* host, int32_t port, int32_t authType) {
  QV_TRACE("on_server_core_ConnectErr,reason=%d,address=%s,port=%d,authtype=%d", reason,
           host ? host : "", port, authType);
  QVCore* core = qvcore_current();
  if (!core) return;
  // A login sent on the lost link is never answered there: it ends now, and its answer's row
  // decides when it goes again, instead of the link staying lost until the response time-out.
  QVserviceManage* manager = qvcore_service_manage();
  if (manager && manager->EndLoginsOnClosedLink()) return;
  qvcore_reinit_network(core, 0);
}

void read_message(const uint8_t* frame, int32_t length, const char* host, int32_t port) {
  QV_TRACE("read_message,len=%d,address=%s,port=%d", length, host ? host : "", port);
  if (QVserviceManage* manager = qvcore_service_manage())
    manager->ReadMessage(frame, length, host, port);
}

void on_server_core_keep_alive_relogin(int32_t) {
  QV_TRACE("on_server_core_keep_alive_relogin()");
  if (QVCore* core = qvcore_current()) qvcore_reinit_network_resulst_process(core);
}

void on_server_core_ConnectOK(const char* host, int32_t port, const char* localIp) {
  QV_TRACE("on_server_core_ConnectOK,remoteIp=%s,remotePort=%d,localIp=%s", host ? host : "", port,
           localIp ? localIp : "");
  if (QVCore* core = qvcore_current()) core->m_callStateMachine->setLocalIP(localIp);
}

int qvcore_reinit_network(QVCore* core, int32_t throttleSeconds) {
  if (!linkEnabled || !g_bAuthState) return 0;
  // Reconnects start on several threads (transport, response, API, file jobs): the test of the
  // state and its move to "login sent" are one step, so two of them never both send a relogin.
  int32_t state = core->m_authState.load();
  if (state == kAuthLoginSent) {
    QV_TRACE("qvcore_reinit_network(),m_authState=1,login in progress,return");
    return kReinitLoginInProgress;
  }
  const int64_t now = GetTimeSeconds();
  if (now - core->reloginStartTimeSecondLatest.load() < throttleSeconds) {
    QV_TRACE("qvcore_reinit_network(),time(NULL)-reloginStartTimeSecondLatest<%d,return",
             throttleSeconds);
    return kReinitThrottled;
  }
  if (!core->m_authState.compare_exchange_strong(state, kAuthLoginSent)) {
    QV_TRACE("qvcore_reinit_network(),m_authState=1,login in progress,return");
    return kReinitLoginInProgress;
  }
  core->reloginStartTimeSecondLatest = now;

  transport_close_all();
  setKeepAliveInterval(core, kReconnectKeepAliveIntervalMs);

  QVserviceManage& manage = *core->m_serviceManage;
  const std::string redirectHost = manage.redirectHost();
  const int32_t redirectPort = manage.redirectPort();
  if (!redirectHost.empty() && redirectPort > 0) {
    // A new connector knows no link id of ours: the next login is a full one.
    manage.ClearSimplyLoginToken();
    manage.SetConnectorAddress(redirectHost.c_str(), redirectPort);
    manage.SetRedirectAddress("", 0);
  }

  QV_TRACE("qvcore_reinit_network()");
  // The number is known before the relogin is queued: its answer can come back before
  // AsynRelogin returns, and must be taken for the core's own.
  uint32_t clientNo = reloginClientNo.load();
  if (clientNo == 0) {
    clientNo = manage.GetNextClientNo();
    reloginClientNo = clientNo;
  }
  const int built = manage.AsynRelogin(&clientNo, static_cast<uint32_t>(g_NetworkType.load()));
  if (built != 0) {
    // Nothing went out, so no answer will move the state on: leave the relogin wanted, for the
    // next heartbeat pass to try again.
    QV_TRACE("qvcore_reinit_network(),AsynRelogin,ret=%d", built);
    core->m_authState = kAuthWaitingForLogin;
  }
  return 0;
}

void qvcore_reinit_network_resulst_process(QVCore* core) {
  if (core->m_authState.load() != kAuthWaitingForLogin) return;
  QV_TRACE("qvcore_reinit_network_resulst_process()");
  qvcore_reinit_network(core, 0);
}

void qvcore_pause_network(QVCore* core) {
  if (linkEnabled && g_bAuthState) return;
  QV_TRACE("qvcore_pause_network()");
  core->m_authState = kAuthNone;
  core->m_serviceManage->ClearSimplyLoginToken();
  transport_close_all();
  setKeepAliveInterval(core, g_keepAliveIntervalTableMs[0]);
}

void qvcore_set_bAuthState(QVCore*, int32_t flag) { g_bAuthState = flag != 0; }

int32_t qvcore_keep_alive(QVCore* core, int32_t force) {
  if (core) {
    qvcore_check_log_upload_time(core);
    qvcore_check_log_upload_network(core);
    qvcore_upload_speed_result(core);
  }
  QV_TRACE("qvcore_keep_alive;g_bAuthState=%d,if true,send heartpaket;type=%d \n",
           g_bAuthState.load(), force);
  if (g_bAuthState) {
    const int32_t due = transport_keep_alive(force);
    if (due >= 0) return due;
  }
  return g_keepAliveIntervalMs / 1000;
}

void qvcore_send_keep_alive(QVCore* core) {
  QV_TRACE("qvcore_send_keep_alive() \n");
  core->m_serviceManage->AsynKeepAliveNOW();
}

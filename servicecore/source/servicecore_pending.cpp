// Operations of the link policy, the login session and the file jobs that the core's frame
// already calls. Each body here does the least that keeps the core consistent
// (trace, the plain state change, a refusal) and is replaced by the full operation in its own
// file; when this file is empty it goes.

#include <cstdio>

#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/servicecore_trace.h"

namespace {
constexpr char kTraceFile[] = "servicecore";
constexpr int32_t kConnectTimeoutMs = 10000;  // the 3G value
}  // namespace

void on_server_core_ConnectErr(int32_t reason, const char* host, int32_t port, int32_t authType) {
  QV_TRACE("on_server_core_ConnectErr,reason=%d,address=%s,port=%d,authtype=%d", reason,
           host ? host : "", port, authType);
}

void on_server_core_keep_alive_relogin(int32_t) { QV_TRACE("on_server_core_keep_alive_relogin()"); }

void on_server_core_ConnectOK(const char* host, int32_t port, const char* localIp) {
  QV_TRACE("on_server_core_ConnectOK,remoteIp=%s,remotePort=%d,localIp=%s", host ? host : "",
           port, localIp ? localIp : "");
  if (QVCore* core = qvcore_current()) core->m_callStateMachine->setLocalIP(localIp);
}

void qvcore_set_network_type(QVCore* core, int32_t type, int32_t subtype, const char* ip,
                             const char* netId, bool) {
  g_NetIP = ip ? ip : "";
  g_NetId = netId ? netId : "";
  g_NetSubType = subtype;
  if (type == 0) type = 6;
  if (type != g_NetworkType.exchange(type)) core->m_callStateMachine->setNetworkType(type);
}

void qvcore_iphoneFrontToBack(QVCore* core) {
  QV_TRACE("qvcore_iphoneFrontToBack");
  linkEnabled = false;
  core->m_authState = 3;
}

void qvcore_pause_network(QVCore* core) {
  if (linkEnabled && g_bAuthState) return;
  QV_TRACE("qvcore_pause_network()");
  core->m_authState = 0;
  g_keepAliveIntervalMs = kStoppedKeepAliveIntervalMs;
  qvcore_set_keepalive_interval(core, g_keepAliveIntervalMs);
}

void qvcore_set_bAuthState(QVCore*, int32_t flag) { g_bAuthState = flag != 0; }

int32_t qvcore_keep_alive(QVCore*, int32_t force) {
  QV_TRACE("qvcore_keep_alive;g_bAuthState=%d,if true,send heartpaket;type=%d \n",
           g_bAuthState.load(), force);
  if (g_bAuthState) {
    const int32_t due = transport_keep_alive(force);
    if (due >= 0) return due;
  }
  return g_keepAliveIntervalMs / 1000;
}

int qvcore_reinit_network(QVCore*, int32_t) {
  if (!linkEnabled || !g_bAuthState) return 0;
  QV_TRACE("qvcore_reinit_network()");
  return 0;
}

int32_t qvcore_adjust_connect_timeout(QVCore*, int32_t, int32_t) {
  transport_set_connect_timeout(kConnectTimeoutMs);
  return kConnectTimeoutMs;
}

bool qvcore_process_auth_state(QVCore*, uint32_t, int32_t, const char*, int32_t) { return true; }

// No relogin token is kept yet.
void QVserviceManage::ClearSimplyLoginToken() {}

int qv_UploadFile(QVCore*, uint32_t*, const char*, const char*, const char*, const char*,
                  const char*, const char*, const char*, int32_t, int32_t, int32_t, const char*,
                  const char*, int32_t, bool) {
  return kErrEncodeFailed;
}

int qv_DownloadFile(QVCore*, uint32_t*, const char*, const char*, const char*, int32_t, int32_t) {
  return kErrEncodeFailed;
}

int qv_process_onupload_file(QVCore*, uint32_t, int32_t, int32_t, FileJobRecord*) { return 0; }
int qv_process_ondownload_file(QVCore*, uint32_t, int32_t, int32_t, FileJobRecord*) { return 0; }
int qvcore_compressAndUploadLogfile(QVCore*, bool, int32_t, int32_t, int64_t) { return 0; }

int qvcore_process_ping_server(QVCore*, uint32_t, int32_t, int32_t, int32_t, int32_t,
                               FileJobRecord*, float) {
  return 0;
}

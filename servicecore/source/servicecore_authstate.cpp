// The decision every authentication result passes before the client hears of it: give up and
// pause, relogin at once or throttled, follow a redirect, or report success.

#include <string>

#include "servicecore/source/QVTransport.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_addrselect.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr uint32_t kFirstLoginMode = 1;

// Auth states of a result.
constexpr int32_t kStateKickedOff = 1;
constexpr int32_t kStateRedirect = 2;
constexpr int32_t kStateReloginNow = 3;
constexpr int32_t kStateKickedOffElsewhere = 4;

bool inRange(int32_t reason, int32_t low, int32_t high) { return reason >= low && reason <= high; }
bool isServiceRefusal(int32_t reason) { return inRange(reason, 520000, 529999); }
bool isConnectorOrder(int32_t reason) { return inRange(reason, 550000, 559999); }
// Refusals that no relogin can mend: the account or its credentials.
bool isFinalRefusal(int32_t reason) {
  return inRange(reason, 520001, 520010) || reason == 520018 || reason == 520019 ||
         reason == 520021 || reason == 520023;
}

// The steps the tables combine.
class AuthStep {
 public:
  explicit AuthStep(QVCore* core) : core_(core), manage_(*core->m_serviceManage) {}

  void giveUp() {
    g_bAuthState = false;
    qvcore_pause_network(core_);
  }
  void clearToken() { manage_.ClearSimplyLoginToken(); }
  void closeAll() { transport_close_all(); }
  void relogin(int32_t throttleSeconds) { qvcore_reinit_network(core_, throttleSeconds); }
  void restoreKeepAlive() { qvcore_adjust_keepalive_interval(core_, -1, 0); }
  void setState(QVAuthState state) { core_->m_authState = state; }
  void keepAlive() { g_bAuthState = true; }
  bool firstLogin() const { return manage_.loginData().mode == kFirstLoginMode; }

  // The kicked-off account ends its calls and stays logged out.
  void kickedOff() {
    core_->m_callStateMachine->ReleaseAllCalls();
    clearToken();
    giveUp();
  }
  // The server names the connector of the next reconnect.
  void redirect() {
    std::string host;
    int32_t port = 0;
    ProxyAddrMapPrioritySelect(core_, host, port, kProxyConnector);
    manage_.SetRedirectAddress(host.c_str(), port);
  }
  // A relogin at once with the addresses chosen afresh by priority.
  void reloginAfresh() {
    clearToken();
    setState(kAuthWaitingForLogin);
    restoreKeepAlive();
    qvcore_set_ServerArr_policy(core_, 1, kProxyConnector);
    relogin(0);
  }

  // The login could not be sent to the current connector: move on to the next one, and once
  // every connector has been tried, fetch a newer address file and start the round again.
  void failOver() {
    if (!core_->m_isSandbox) {
      bool allTried = false;
      if (ProxyAddrMapGetSelectStat(core_, kProxyConnector, allTried) != 0 || allTried) {
        core_->m_serverFileRetries = 3;
        if (core_->m_serverFileEnabled) {
          qvcore_download_serverfile(core_, core_->m_XMLverson + 1,
                                     qvcore_server_file_url(core_).c_str(), kReconnectOnInstall);
        }
        ProxyAddrMapSetSelect(core_, kProxyAllTypes);
      }
    }
    const std::string oldHost = manage_.connectorHost();
    const int32_t oldPort = manage_.connectorPort();
    std::string host = oldHost;
    int32_t port = oldPort;
    if (ProxyAddrMapCompositeSelect(core_, host, port, kProxyConnector) != 0) return;
    transport_close_connection(oldHost.c_str(), oldPort);
    manage_.SetConnectorAddress(host.c_str(), port);
  }

 private:
  QVCore* core_;             // Not owned.
  QVserviceManage& manage_;  // The core's.
};

// The answer to the core's own relogin.
bool processReloginResult(AuthStep& step, int32_t reason, int32_t authState) {
  if (authState == kStateKickedOff || authState == kStateKickedOffElsewhere) {
    step.kickedOff();
    return true;
  }
  if (authState == kStateRedirect) {
    step.restoreKeepAlive();
    step.setState(kAuthAuthenticated);
    step.redirect();
    return true;
  }
  if (authState == kStateReloginNow) {
    step.reloginAfresh();
    return false;
  }
  if (authState != 0) return true;

  if (reason == kAnswerOk) {
    step.restoreKeepAlive();
    step.setState(kAuthAuthenticated);
    return true;
  }
  if (reason == kLoginUnderWay || reason == kErrCancelledByLogin) return true;
  if (isFinalRefusal(reason)) {
    step.giveUp();
    return true;
  }
  if (reason == 520016 || reason == 529999) {
    // The service no longer knows the link id: a full login follows at once, unseen.
    step.clearToken();
    step.setState(kAuthWaitingForLogin);
    step.relogin(0);
    return false;
  }
  if (isServiceRefusal(reason)) {
    step.clearToken();
    step.setState(kAuthWaitingForLogin);
    step.relogin(kReloginThrottleSeconds);
    return true;
  }
  if (isConnectorOrder(reason)) {
    if (step.firstLogin()) {
      step.giveUp();
      return true;
    }
    step.clearToken();
    step.setState(kAuthWaitingForLogin);
    if (reason == 559999) {
      step.closeAll();
      step.relogin(kReloginThrottleShortSeconds);
      return false;
    }
    if (reason == 550004) {
      step.relogin(0);
      return false;
    }
    step.closeAll();
    step.relogin(kReloginThrottleSeconds);
    return true;
  }
  step.setState(kAuthWaitingForLogin);
  return true;
}

// A login of the client, a kick-off push, or a relogin order of the server.
bool processClientResult(AuthStep& step, int32_t reason, int32_t authState) {
  if (authState == kStateKickedOff || authState == kStateKickedOffElsewhere) {
    step.kickedOff();
    return true;
  }
  if (authState == kStateRedirect) {
    step.keepAlive();
    step.restoreKeepAlive();
    step.setState(kAuthAuthenticated);
    step.redirect();
    return true;
  }
  if (authState == kStateReloginNow) {
    step.keepAlive();
    step.reloginAfresh();
    return false;
  }
  if (authState != 0) return true;

  if (reason == kAnswerOk) {
    step.keepAlive();
    step.restoreKeepAlive();
    step.setState(kAuthAuthenticated);
    return true;
  }
  if (isServiceRefusal(reason)) {
    step.giveUp();
    return true;
  }
  // A login that a newer one replaced has not failed: the newer one decides.
  if (reason == kLoginUnderWay || reason == kErrCancelledByLogin) return true;
  if (step.firstLogin()) {
    step.giveUp();
    return true;
  }
  step.setState(kAuthWaitingForLogin);
  step.keepAlive();
  step.restoreKeepAlive();
  if (isConnectorOrder(reason)) {
    step.clearToken();
    step.closeAll();
  }
  step.relogin(kReloginThrottleSeconds);
  return true;
}

}  // namespace

bool qvcore_process_auth_state(QVCore* core, uint32_t clientNo, int32_t reason, const char* json,
                               int32_t authState) {
  // The login JSON holds the link id: the trace gets its length alone.
  QV_TRACE("qvcore_process_auth_state,clientNo=%u,reason=%d,jsonString=%s,authState=%d", clientNo,
           reason, qv_trace_secret(json), authState);
  AuthStep step(core);
  if (reason == kErrSendFailed || reason == kErrNotSent) step.failOver();
  // Number 0 is no relogin of the core's: pushes and relayed orders carry it.
  const uint32_t ownRelogin = reloginClientNo.load();
  if (ownRelogin != 0 && clientNo == ownRelogin)
    return processReloginResult(step, reason, authState);
  return processClientResult(step, reason, authState);
}

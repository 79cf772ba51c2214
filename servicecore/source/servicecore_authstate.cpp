// The decision every authentication result passes before the client hears of it: give up and
// pause, relogin at once or throttled, follow a redirect, or report success.

#include <cstddef>
#include <cstdint>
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

constexpr uint32_t kAuthFirstLoginMode = 1;

// Auth states of a result.
constexpr int32_t kStateKickedOff = 1;
constexpr int32_t kStateRedirect = 2;
constexpr int32_t kStateReloginNow = 3;
constexpr int32_t kStateKickedOffElsewhere = 4;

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
  bool firstLogin() const { return manage_.loginData().mode == kAuthFirstLoginMode; }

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

// What a row of the tables below does, in order.
enum class AuthAct : uint8_t {
  End,
  KickedOff,         // the account ends its calls and stays logged out
  KeepAlive,         // the link counts as authenticated for the keep-alive
  RestoreKeepAlive,  // the usual keep-alive interval again
  Authenticated,
  Redirect,
  ReloginAfresh,     // relogin at once, the addresses chosen afresh by priority
  GiveUp,
  ClearToken,
  WaitForLogin,
  CloseAll,
  ReloginNow,
  ReloginThrottled,
  ReloginShortly,
  ReloginAfterLostLink,
};

struct AuthReasons {
  int32_t low;
  int32_t high;
};
constexpr AuthReasons kEveryAuthReason{INT32_MIN, INT32_MAX};
constexpr AuthReasons onlyReason(int32_t reason) { return {reason, reason}; }

// A row takes a result of its auth state (kAnyAuthState: any non-zero one), or, for state 0, of its
// reasons; a firstLoginOnly row only while the login in use is the client's first. The first row
// that takes a result decides: its acts, in order, and whether the client hears of the result.
constexpr int32_t kAnyAuthState = -1;
struct AuthRow {
  int32_t authState = 0;
  AuthReasons reasons = kEveryAuthReason;
  bool firstLoginOnly = false;
  AuthAct acts[6] = {};
  bool reportToClient = true;
};

// The answer to the core's own relogin.
constexpr AuthRow kReloginRows[] = {
    {.authState = kStateKickedOff, .acts = {AuthAct::KickedOff}},
    {.authState = kStateKickedOffElsewhere, .acts = {AuthAct::KickedOff}},
    {.authState = kStateRedirect, .acts = {AuthAct::RestoreKeepAlive, AuthAct::Authenticated, AuthAct::Redirect}},
    {.authState = kStateReloginNow, .acts = {AuthAct::ReloginAfresh}, .reportToClient = false},
    {.authState = kAnyAuthState},
    {.reasons = onlyReason(kAnswerOk), .acts = {AuthAct::RestoreKeepAlive, AuthAct::Authenticated}},
    {.reasons = onlyReason(kLoginUnderWay)},
    {.reasons = onlyReason(kErrCancelledByLogin)},
    // Its link closed before the answer: the same relogin goes again, unseen.
    {.reasons = onlyReason(kErrLinkClosed),
     .acts = {AuthAct::WaitForLogin, AuthAct::ReloginAfterLostLink},
     .reportToClient = false},
    // Refusals that no relogin can mend: the account or its credentials.
    {.reasons = {520001, 520010}, .acts = {AuthAct::GiveUp}},
    {.reasons = {520018, 520019}, .acts = {AuthAct::GiveUp}},
    {.reasons = onlyReason(520021), .acts = {AuthAct::GiveUp}},
    {.reasons = onlyReason(520023), .acts = {AuthAct::GiveUp}},
    // The service no longer knows the link id: a full login follows at once, unseen.
    {.reasons = onlyReason(520016),
     .acts = {AuthAct::ClearToken, AuthAct::WaitForLogin, AuthAct::ReloginNow},
     .reportToClient = false},
    {.reasons = onlyReason(529999),
     .acts = {AuthAct::ClearToken, AuthAct::WaitForLogin, AuthAct::ReloginNow},
     .reportToClient = false},
    {.reasons = {520000, 529999}, .acts = {AuthAct::ClearToken, AuthAct::WaitForLogin, AuthAct::ReloginThrottled}},
    // Orders of the connector.
    {.reasons = {550000, 559999}, .firstLoginOnly = true, .acts = {AuthAct::GiveUp}},
    {.reasons = onlyReason(559999),
     .acts = {AuthAct::ClearToken, AuthAct::WaitForLogin, AuthAct::CloseAll, AuthAct::ReloginShortly},
     .reportToClient = false},
    {.reasons = onlyReason(550004),
     .acts = {AuthAct::ClearToken, AuthAct::WaitForLogin, AuthAct::ReloginNow},
     .reportToClient = false},
    {.reasons = {550000, 559999},
     .acts = {AuthAct::ClearToken, AuthAct::WaitForLogin, AuthAct::CloseAll, AuthAct::ReloginThrottled}},
    {.acts = {AuthAct::WaitForLogin}},
};

// A login of the client, a kick-off push, or a relogin order of the server.
constexpr AuthRow kClientRows[] = {
    {.authState = kStateKickedOff, .acts = {AuthAct::KickedOff}},
    {.authState = kStateKickedOffElsewhere, .acts = {AuthAct::KickedOff}},
    {.authState = kStateRedirect,
     .acts = {AuthAct::KeepAlive, AuthAct::RestoreKeepAlive, AuthAct::Authenticated, AuthAct::Redirect}},
    {.authState = kStateReloginNow, .acts = {AuthAct::KeepAlive, AuthAct::ReloginAfresh}, .reportToClient = false},
    {.authState = kAnyAuthState},
    {.reasons = onlyReason(kAnswerOk), .acts = {AuthAct::KeepAlive, AuthAct::RestoreKeepAlive, AuthAct::Authenticated}},
    {.reasons = {520000, 529999}, .acts = {AuthAct::GiveUp}},
    // A login that a newer one replaced has not failed: the newer one decides.
    {.reasons = onlyReason(kLoginUnderWay)},
    {.reasons = onlyReason(kErrCancelledByLogin)},
    // Its link closed before the answer: nothing was refused. The core's relogin goes at once in
    // its place, unseen, and its answer is the login's for the client.
    {.reasons = onlyReason(kErrLinkClosed),
     .acts = {AuthAct::WaitForLogin, AuthAct::KeepAlive, AuthAct::ReloginNow},
     .reportToClient = false},
    {.firstLoginOnly = true, .acts = {AuthAct::GiveUp}},
    {.reasons = {550000, 559999},
     .acts = {AuthAct::WaitForLogin, AuthAct::KeepAlive, AuthAct::RestoreKeepAlive, AuthAct::ClearToken,
              AuthAct::CloseAll, AuthAct::ReloginThrottled}},
    {.acts = {AuthAct::WaitForLogin, AuthAct::KeepAlive, AuthAct::RestoreKeepAlive, AuthAct::ReloginThrottled}},
};

bool rowTakes(const AuthRow& row, AuthStep& step, int32_t reason, int32_t authState) {
  if (authState != 0) {
    if (row.authState != authState && row.authState != kAnyAuthState) return false;
  } else if (row.authState != 0 || reason < row.reasons.low || reason > row.reasons.high) {
    return false;
  }
  return !row.firstLoginOnly || step.firstLogin();
}

void performAuthAct(AuthStep& step, AuthAct act) {
  switch (act) {
    case AuthAct::End: break;
    case AuthAct::KickedOff: step.kickedOff(); break;
    case AuthAct::KeepAlive: step.keepAlive(); break;
    case AuthAct::RestoreKeepAlive: step.restoreKeepAlive(); break;
    case AuthAct::Authenticated: step.setState(kAuthAuthenticated); break;
    case AuthAct::Redirect: step.redirect(); break;
    case AuthAct::ReloginAfresh: step.reloginAfresh(); break;
    case AuthAct::GiveUp: step.giveUp(); break;
    case AuthAct::ClearToken: step.clearToken(); break;
    case AuthAct::WaitForLogin: step.setState(kAuthWaitingForLogin); break;
    case AuthAct::CloseAll: step.closeAll(); break;
    case AuthAct::ReloginNow: step.relogin(0); break;
    case AuthAct::ReloginThrottled: step.relogin(kReloginThrottleSeconds); break;
    case AuthAct::ReloginShortly: step.relogin(kReloginThrottleShortSeconds); break;
    case AuthAct::ReloginAfterLostLink: step.relogin(kReloginAfterLostLinkSeconds); break;
  }
}

// The acts of the first row that takes the result; whether the client hears of it.
template <std::size_t N>
bool decideAuth(const AuthRow (&rows)[N], AuthStep& step, int32_t reason, int32_t authState) {
  for (const AuthRow& row : rows) {
    if (!rowTakes(row, step, reason, authState)) continue;
    for (const AuthAct act : row.acts) {
      if (act == AuthAct::End) break;
      performAuthAct(step, act);
    }
    return row.reportToClient;
  }
  return true;
}

}  // namespace

bool qvcore_process_auth_state(QVCore* core, uint32_t clientNo, int32_t reason, const char* json,
                               int32_t authState) {
  // The login JSON holds the link id: the trace gets its length alone.
  QV_TRACE("qvcore_process_auth_state,clientNo=%u,reason=%d,jsonString=%s,authState=%d", clientNo,
           reason, qv_trace_secret(json), authState);
  // A login whose link closed once the link was no longer wanted (a logout) goes no further:
  // the client hears that it ended.
  if (reason == kErrLinkClosed && !linkEnabled) return true;
  AuthStep step(core);
  if (reason == kErrSendFailed || reason == kErrNotSent) step.failOver();
  // Number 0 is no relogin of the core's: pushes and relayed orders carry it.
  const uint32_t ownRelogin = reloginClientNo.load();
  if (ownRelogin != 0 && clientNo == ownRelogin)
    return decideAuth(kReloginRows, step, reason, authState);
  return decideAuth(kClientRows, step, reason, authState);
}

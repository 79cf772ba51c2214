#pragma once

#include <cstdint>

class QVCore;

// The core's side of the link: the transport's handlers, the reaction to network reports and
// the move to the background, reconnects and their throttle, the pause, the keep-alive step, and
// the decision every authentication result passes.

// Policy of a server-address file download: move to a new Connector once it is installed.
constexpr int32_t kReconnectOnInstall = 1;

// Values of QVCore::m_authState.
enum QVAuthState : int32_t {
  kAuthNone = 0,       // not logged in, or paused
  kAuthLoginSent = 1,  // a login or relogin is under way
  kAuthAuthenticated = 2,
  kAuthWaitingForLogin = 3,  // a relogin is wanted; the keep-alive relogin starts it
};

// The keep-alive interval while a relogin runs: a heartbeat pass every 10 s finds a missing or
// dead link and starts the next attempt.
constexpr int32_t kReconnectKeepAliveIntervalMs = 10000;
// Throttles of the relogins that follow a failed authentication, in seconds since the latest
// relogin start. Inside them nothing starts at once, yet the next attempt is not hours away: the
// heartbeat passes at the relogin's 10 s interval (or the network type's, after a client login)
// find the link dead (connect error) or alive with the login still wanted (keep-alive relogin),
// and either starts the relogin without a throttle.
constexpr int32_t kReloginThrottleSeconds = 10000;
constexpr int32_t kReloginThrottleShortSeconds = kReloginThrottleSeconds / 3;
// A relogin whose link closed before its answer goes again at once unless it started this
// recently: a link that closes on every login is then tried at the heartbeat passes' pace, not in
// a busy loop.
constexpr int32_t kReloginAfterLostLinkSeconds = 5;

// Results of qvcore_reinit_network besides 0.
constexpr int kReinitLoginInProgress = -1;
constexpr int kReinitThrottled = -2;

// Transport handlers (entries of QVTransportOps). Each does nothing while no core exists.
void on_server_core_ConnectErr(int32_t reason, const char* host, int32_t port, int32_t authType);
void read_message(const uint8_t* frame, int32_t length, const char* host, int32_t port);
void on_server_core_keep_alive_relogin(int32_t unused);
void on_server_core_ConnectOK(const char* host, int32_t port, const char* localIp);

// A network report of the client while a core exists (a report of 0 counts as 6, other): the
// type's keep-alive interval and connect time-out go to the transport; a change of network, or
// forceReconnect, reconnects, the same network gets a heartbeat. Sets linkEnabled.
void qvcore_set_network_type(QVCore* core, int32_t type, int32_t subtype, const char* ip,
                             const char* netId, bool forceReconnect);
// The app moved to the background: the link is not wanted until the next report, and is
// dropped once the requests already queued (a call's hang-up) have been sent.
void qvcore_iphoneFrontToBack(QVCore* core);
// The request thread's end of that: drops every connection unless the link is wanted again.
void qvcore_close_unwanted_link(QVCore* core);
// Drops the link unless the client wants it and the login is kept alive: not logged in, no
// relogin token, no connection, no heartbeats.
void qvcore_pause_network(QVCore* core);
void qvcore_set_bAuthState(QVCore* core, int32_t flag);
// Sets the keep-alive interval of a network type to seconds (-1: none changes) and applies the
// current type's.
void qvcore_adjust_keepalive_interval(QVCore* core, int32_t type, int32_t seconds);
// Sets the connect time-out of a network type (-1: none) and applies the current type's;
// returns the applied time-out in ms.
int32_t qvcore_adjust_connect_timeout(QVCore* core, int32_t type, int32_t ms);
// The request thread's keep-alive step. force 0: a heartbeat pass now; 1: only when due. Returns
// the seconds until the step should run again.
int32_t qvcore_keep_alive(QVCore* core, int32_t force);
// Queues a heartbeat for the request thread.
void qvcore_send_keep_alive(QVCore* core);
// Reconnects: drops every connection and sends a relogin over a new one (to the redirect address
// when one is left), unless the link is not wanted or not kept alive (0, nothing done), a login
// is already running (kReinitLoginInProgress) or the last relogin started less than
// throttleSeconds ago (kReinitThrottled). 0 otherwise. Any thread.
int qvcore_reinit_network(QVCore* core, int32_t throttleSeconds);
// The keep-alive relogin: reconnects at once while a relogin is wanted.
void qvcore_reinit_network_resulst_process(QVCore* core);
// True: report this login state to the client; false: a relogin was started in its place.
// Runs on the response thread.
bool qvcore_process_auth_state(QVCore* core, uint32_t clientNo, int32_t reason, const char* json,
                               int32_t authState);

#pragma once

#include <cstdint>

class QVCore;

// The core's side of the link: the transport's handlers, the reaction to network reports and
// the move to the background, the pause, and the decision every authentication result passes.

// Transport handlers (entries of QVTransportOps). Each does nothing while no core exists.
void on_server_core_ConnectErr(int32_t reason, const char* host, int32_t port, int32_t authType);
void read_message(const uint8_t* frame, int32_t length, const char* host, int32_t port);
void on_server_core_keep_alive_relogin(int32_t unused);
void on_server_core_ConnectOK(const char* host, int32_t port, const char* localIp);

// A network report of the client while a core exists.
void qvcore_set_network_type(QVCore* core, int32_t type, int32_t subtype, const char* ip,
                             const char* netId, bool forceReconnect);
// The app moved to the background.
void qvcore_iphoneFrontToBack(QVCore* core);
// Drops the link unless the client wants it and the login is kept alive.
void qvcore_pause_network(QVCore* core);
void qvcore_set_bAuthState(QVCore* core, int32_t flag);
// Sets the connect time-out of a network type (-1: none) and applies the current type's;
// returns the applied time-out in ms.
int32_t qvcore_adjust_connect_timeout(QVCore* core, int32_t type, int32_t ms);
// The request thread's keep-alive step. force 0: a heartbeat pass now; 1: only when due. Returns
// the seconds until the step should run again.
int32_t qvcore_keep_alive(QVCore* core, int32_t force);
// Reconnects: drops every connection and sends a relogin over a new one, unless the link is not
// wanted, a login is already running (-1) or the last one started less than throttle seconds
// ago (-2). 0 otherwise.
int qvcore_reinit_network(QVCore* core, int32_t throttleSeconds);
// True: report this login state to the client; false: a relogin was started in its place.
bool qvcore_process_auth_state(QVCore* core, uint32_t clientNo, int32_t reason, const char* json,
                               int32_t authState);

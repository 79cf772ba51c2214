// The client's network reports and the move to the background, and the transport's keep-alive
// interval and connect time-out by network type.

#include <string>

#include "servicecore/source/QVTransport.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_addrselect.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/servicecore_trace.h"

namespace {


enum NetworkType : int32_t {
  kNetworkNone = 0,
  kNetworkWifi = 1,
  kNetwork4G = 2,
  kNetwork3G = 3,
  kNetwork2G = 4,
  kNetworkLan = 5,
  kNetworkOther = 6,
};

bool isKnownType(int32_t type) { return type >= kNetworkNone && type <= kNetworkOther; }

// Wi-Fi and LAN are one kind of network, the mobile ones another. A type above the table counts
// as belonging to either, so a move from it is not taken for a change of network.
bool isWifiKind(int32_t type) {
  return type == kNetworkWifi || type == kNetworkLan || type > kNetworkOther;
}
bool isMobileKind(int32_t type) {
  return type == kNetwork4G || type == kNetwork3G || type == kNetwork2G || type > kNetworkOther;
}

}  // namespace

void qvcore_adjust_keepalive_interval(QVCore* core, int32_t type, int32_t seconds) {
  if (isKnownType(type)) g_keepAliveIntervalTableMs[type] = seconds * 1000;
  const int32_t current = g_NetworkType.load();
  if (isKnownType(current)) g_keepAliveIntervalMs = g_keepAliveIntervalTableMs[current].load();
  QV_TRACE("networktype=%d,g_NetworkType(%d) Adjust KeepAlive interval to (%d ms)\n", type, current,
           g_keepAliveIntervalMs.load());
  qvcore_set_keepalive_interval(core, g_keepAliveIntervalMs);
}

int32_t qvcore_adjust_connect_timeout(QVCore*, int32_t type, int32_t ms) {
  // Type 0 has no entry: without a network nothing connects.
  if (type > kNetworkNone && type <= kNetworkOther) g_connectTimeoutTableMs[type] = ms;
  const int32_t current = g_NetworkType.load();
  if (current > kNetworkNone && current <= kNetworkOther) {
    g_connectTimeoutMs = g_connectTimeoutTableMs[current].load();
  }
  const int32_t applied = g_connectTimeoutMs;
  QV_TRACE("networktype=%d,g_NetworkType(%d) Adjust set_tcp_connect_time_out (%d ms)\n", type,
           current, applied);
  transport_set_connect_timeout(applied);
  return applied;
}

void qvcore_set_network_type(QVCore* core, int32_t type, int32_t subtype, const char* ip,
                             const char* netId, bool forceReconnect) {
  const int32_t oldType = g_NetworkType.load();
  QV_TRACE("g_NetworkType(%d),networktype(%d),subtype(%d)\n", oldType, type, subtype);
  const std::string oldIp = g_NetIP;
  const std::string oldId = qvcore_net_id();
  g_NetIP = ip ? ip : "";
  QV_TRACE("g_NetIP(%s),ip(%s)\n", oldIp.c_str(), g_NetIP.c_str());
  const std::string newId = netId ? netId : "";
  qvcore_set_net_id(newId);
  QV_TRACE("g_NetId(%s),netId(%s)\n", oldId.c_str(), newId.c_str());
  g_NetSubType = subtype;

  if (type == kNetworkNone) {
    // A report of no network is taken as a network of unknown kind: the link is tried anyway.
    QV_TRACE("apple force NETWORK_NONE to NETWORK_OTHER\n");
    type = kNetworkOther;
  }
  if (type != oldType) {
    g_NetworkType = type;
    qvcore_adjust_keepalive_interval(core, -1, 0);
    qvcore_adjust_connect_timeout(core, -1, 0);
    core->m_callStateMachine->setNetworkType(type);
  }
  g_NetworkType = type;

  const bool sameAddress = g_NetIP == oldIp && newId == oldId;
  // The first report names the network the link in use was made on: nothing changed for it. (The
  // facade reports the network right after its login; should the login's answer come first, a
  // reconnect here would log in a second time.)
  const bool firstReport = oldIp.empty() && oldId.empty();
  if (!forceReconnect && firstReport && isKnownType(type)) {
    linkEnabled = true;
    if (g_bAuthState) qvcore_send_keep_alive(core);  // without a login there is no link to test
  } else if (forceReconnect) {
    linkEnabled = true;
    qvcore_reinit_network(core, 0);
  } else if (type == kNetworkWifi || type == kNetworkLan) {
    linkEnabled = true;
    if (isWifiKind(oldType) && sameAddress) {
      qvcore_send_keep_alive(core);
    } else {
      qvcore_reinit_network(core, 0);
    }
  } else if (type == kNetwork4G || type == kNetwork3G || type == kNetwork2G) {
    linkEnabled = true;
    if (isMobileKind(oldType) && sameAddress) {
      qvcore_send_keep_alive(core);
    } else {
      qvcore_reinit_network(core, 0);
    }
  } else if (type == kNetworkOther) {
    linkEnabled = true;
    qvcore_reinit_network(core, 0);
  }
  // Every connector deserves a fresh try on a new network.
  ProxyAddrMapSetSelect(core, kProxyAllTypes);
}

void qvcore_iphoneFrontToBack(QVCore* core) {
  QV_TRACE("qvcore_iphoneFrontToBack");
  linkEnabled = false;
  core->m_authState = kAuthWaitingForLogin;
  // The end of a call brings the app here: its hang-up, or the answer to the peer's, is queued
  // already and must leave before the link goes, or the peer never hears of the end.
  if (core->m_serviceManage) {
    core->m_serviceManage->AsynCloseLinkAfterQueued();
  } else {
    transport_close_all();
  }
}

void qvcore_close_unwanted_link(QVCore* /*core*/) {
  // A login or a network report since wants the link again.
  if (linkEnabled) return;
  QV_TRACE("qvcore_close_unwanted_link");
  transport_close_all();
}

// Handing chosen addresses to their consumers, and the reactions to addresses the server assigns
// and to servers that fail.

#include <string>

#include "servicecore/source/QVprotobuf/login/ServerAddress.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_addrselect.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr int32_t kSwitchNow = 1;  // connector transfer policy: move at once

struct Choice {
  std::string host;
  int32_t port = 0;
};

void raiseLoadBalancer(QVCore* core, const Choice& lvs) {
  if (core->m_callbacks.lvsAddressChosen) {
    core->m_callbacks.lvsAddressChosen(core, lvs.host.c_str(), lvs.port);
  }
}

void raiseFileServer(QVCore* core, const Choice& file) {
  if (core->m_callbacks.fileServerAddressChosen) {
    core->m_callbacks.fileServerAddressChosen(core, file.host.c_str(), file.port);
  }
}

// A server's text goes into the trace only when it cannot break the line.
const char* traceable(const char* ip) {
  if (!ip) return "";
  return qvproto::isCleanAddressText(ip) ? ip : "(refused text)";
}

bool isServerKind(int32_t type) {
  return type == kProxyConnector || type == kProxyLvs || type == kProxyFileServer;
}

// Stores an address the server named, with priority 2 over the earlier ones of its kind, and
// hands an LVS or FileServer to its consumer. Such an address is used only when it is a clean
// host text and a real port; the host keeps at most 127 bytes, like every table entry.
bool storeAssigned(QVCore* core, const char* operation, const char* ip, int32_t port, int32_t type,
                   Choice& stored) {
  const auto host = qvproto::boundedHost(ip ? ip : "");
  const auto boundedPort = qvproto::boundedPort(static_cast<uint32_t>(port));
  if (!host || host->empty() || !boundedPort) {
    QV_TRACE("%s,address refused,port=%d,type=%d", operation, port, type);
    return false;
  }
  stored = {*host, *boundedPort};

  ProxyAddr entry;
  entry.type = type;
  host->copy(entry.host, sizeof entry.host - 1);
  entry.port = stored.port;
  entry.priority = 2;
  ProxyAddrMapSetPriority(core, type);
  qvcore_add_proxy_addr(core, stored.host + ":" + std::to_string(stored.port), entry);

  if (type == kProxyFileServer) {
    core->m_fileClient->SetFileServerAddr(stored.host.c_str(), stored.port);
    raiseFileServer(core, stored);
  } else if (type == kProxyLvs) {
    raiseLoadBalancer(core, stored);
  }
  return true;
}

}  // namespace

int32_t qvcore_set_ServerArr_policy(QVCore* core, int32_t usePriority, int32_t type) {
  const auto choose = usePriority == 1 ? ProxyAddrMapPrioritySelect : ProxyAddrMapRandomSelect;
  // A failed choice leaves its address empty, and the consumer gets that: no server of the kind.
  Choice connector, lvs, file;
  int32_t result = 0;
  const auto chooseConnector = [&] {
    choose(core, connector.host, connector.port, kProxyConnector);
    core->m_serviceManage->SetConnectorAddress(connector.host.c_str(), connector.port);
  };
  const auto chooseFileServer = [&] {
    choose(core, file.host, file.port, kProxyFileServer);
    core->m_fileClient->SetFileServerAddr(file.host.c_str(), file.port);
  };
  const auto chooseLoadBalancer = [&] {
    result = choose(core, lvs.host, lvs.port, kProxyLvs);
    raiseLoadBalancer(core, lvs);
  };

  switch (type) {
    case kProxyConnector:
      chooseConnector();
      break;
    case kProxyLvs:
      chooseLoadBalancer();
      break;
    case kProxyFileServer:
      chooseFileServer();
      raiseFileServer(core, file);
      break;
    case kProxyAllTypes:
      chooseConnector();
      chooseFileServer();
      chooseLoadBalancer();
      raiseFileServer(core, file);
      break;
    default:
      break;
  }
  QV_TRACE(
      "qvcore_set_ServerArr_policy(),[connectHost=%s,port=%d],[lvsHost=%s,port=%d],[fileHost=%s,"
      "port=%d]",
      connector.host.c_str(), connector.port, lvs.host.c_str(), lvs.port, file.host.c_str(),
      file.port);
  return result;
}

void qvcore_change_auth_ip(QVCore* core, const char* ip, int32_t port, int32_t type) {
  QV_TRACE("qvcore_change_auth_ip,ip=%s,port=%d,type=%d", traceable(ip), port, type);
  if (!ip || !*ip || !isServerKind(type)) return;
  // The login session reads a new Connector later, with the priority rule.
  Choice stored;
  storeAssigned(core, "qvcore_change_auth_ip", ip, port, type, stored);
}

void qvcore_chang_connetcted_tcp(QVCore* core, const char* ip, int32_t port, int32_t policy,
                                 int32_t type) {
  QV_TRACE("qvcore_chang_connetcted_tcp,ip=%s,port=%d,policy=%d,type=%d", traceable(ip), port,
           policy, type);
  if (!isServerKind(type)) return;
  Choice stored;
  if (!storeAssigned(core, "qvcore_chang_connetcted_tcp", ip, port, type, stored)) return;
  if (type == kProxyConnector) {
    QVserviceManage& manage = *core->m_serviceManage;
    if (policy == kSwitchNow) {
      manage.ClearSimplyLoginToken();
      // The newest order wins: a redirect left by an earlier one must not undo this move.
      manage.SetRedirectAddress("", 0);
      manage.SetConnectorAddress(stored.host.c_str(), stored.port);
      qvcore_reinit_network(core, 0);
    } else {
      manage.SetRedirectAddress(stored.host.c_str(), stored.port);
    }
  }
  qvcore_save_serverxml(core);
}

int qvcore_process_fileserver_state(QVCore* core, uint32_t clientNo, int32_t reason) {
  QV_TRACE("qvcore_process_fileserver_state,clientNo=%u,reason=%d", clientNo, reason);
  if (reason != kErrFileServerUnreachable) return 0;
  Choice file;
  const int result = ProxyAddrMapCompositeSelect(core, file.host, file.port, kProxyFileServer);
  if (result == 0) {
    core->m_fileClient->SetFileServerAddr(file.host.c_str(), file.port);
    raiseFileServer(core, file);
  }
  return result;
}

int qvcore_process_lvsserver_state(QVCore* core, const char* ip, int32_t port) {
  if (!ip) return kErrInvalidParameter;
  QV_TRACE("qvcore_process_lvsserver_state,ip=%s,port=%d", ip, port);
  Choice lvs{ip, port};
  const int result = ProxyAddrMapCompositeSelect(core, lvs.host, lvs.port, kProxyLvs);
  if (result == 0) raiseLoadBalancer(core, lvs);
  return result;
}

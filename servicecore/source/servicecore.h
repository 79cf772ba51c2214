#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "servicecore/source/QVCallControl.h"
#include "servicecore/source/QVCoreCallbacks.h"
#include "servicecore/source/QVFileClient.h"
#include "servicecore/source/QVTransport.h"
#include "servicecore/source/QVserviceManage.h"

// One entry of the proxy-address table.
enum ProxyAddrType : int32_t {
  kProxyConnector = 1,
  kProxyLvs = 2,
  kProxyFileServer = 3,
  kProxyAllTypes = 4,  // where an operation accepts "every type"
};
struct ProxyAddr {
  int32_t type = 0;
  bool isSelected = false;  // given out by the composite choice since the marks were cleared
  char host[128] = {};
  int32_t port = 0;
  int32_t version = 0;   // version of the address file the entry came from
  uint8_t priority = 0;  // 2 assigned last by the server, 1 assigned earlier, 0 none
};

// How the core gets the services that live above it. The call layer and the messaging layer
// register their factories before the client API's initialize; a core cannot be made without
// both.
struct QVCoreServices {
  std::function<std::unique_ptr<QVCallControl>(QVCore&)> makeCallControl;
  std::function<std::unique_ptr<QVFileClient>(QVCore&)> makeFileClient;
};
void qvcore_set_services(QVCoreServices services);

// The core context: one per process while the client is initialised. Created and destroyed on
// the caller's thread of initialize and unInitialize; read by the service manager's threads, the
// transport's thread, the call layer's thread and file-client workers. The fields are the core's
// shared state, written by single owners (see each); only the proxy-address table is locked.
class QVCore {
 public:
  explicit QVCore(const QVCoreServices& services);
  QVCore(const QVCore&) = delete;
  QVCore& operator=(const QVCore&) = delete;
  ~QVCore();

  bool complete() const { return m_serviceManage && m_callStateMachine && m_fileClient; }

  QVCoreCallbacks m_callbacks{};  // copied by qvcore_init; fixed afterwards
  // Version of the server-address file in use; loads and downloads run on different threads.
  std::atomic<uint32_t> m_XMLverson{0};
  std::unique_ptr<QVserviceManage> m_serviceManage;
  std::unique_ptr<QVCallControl> m_callStateMachine;
  std::unique_ptr<QVFileClient> m_fileClient;
  // 0 not logged in, 1 login in progress, 2 authenticated, 3 waiting for a new login.
  std::atomic<int32_t> m_authState{0};
  std::atomic<int64_t> reloginStartTimeSecondLatest{0};
  std::atomic<int32_t> m_serverFileRetries{3};  // address-file downloads left after failures
  uint32_t m_logUploadClientNo[3] = {};
  std::atomic<bool> m_encryptEnabled{false};
  // Message-version confirmation; worked only on the response thread.
  uint64_t m_confirmVersion = 0;
  int32_t m_receivedSinceConfirm = 0;
  int32_t m_confirmThreshold = 10;
  std::string m_ServerAddrFileName;
  std::string m_ServerAddrFileDir;
  std::atomic<int32_t> m_isSandbox{0};
  // The running address-file download: worked only under the download's own lock.
  std::string m_DownloadServerAddrFile;
  uint32_t m_downloadServerAddrFileId = 0;
  std::string m_serverFileUrl;
  std::atomic<bool> m_serverFileEnabled{true};
  std::map<std::string, ProxyAddr> m_ServiceCoreProxyAddrMap;  // under m_proxyAddrsLock
  std::mutex m_proxyAddrsLock;
  bool m_randomReseed = false;
  // Speed-test results expected and written: the request and response threads and file-client
  // workers all count.
  std::atomic<int32_t> m_speedTestCount{0};
  std::atomic<int32_t> m_speedResultCount{0};
};

// Where the address file is fetched from until the client or the server names another source.
constexpr char kDefaultServerFileUrl[] =
    "http://file.velqo.com:8090/2015-03-26/Corp/marisovela/Download/Attach";
// The interval handed to the transport while the core stops: one day, no heartbeats.
constexpr int32_t kStoppedKeepAliveIntervalMs = 86400000;

// Creates the context and starts it (qvcore_init); null when a service could not be made.
QVCore* qvcore_new(const QVCoreCallbacks& callbacks);
// Copies the callback table, fills the transport operations and starts the transport; returns
// the connect time-out the link policy applied.
int32_t qvcore_init(QVCore* core, const QVCoreCallbacks& callbacks);
// Stops the running services in order: link notice, transport, service manager, file client.
void qvcore_stop(QVCore* core);
// Destroys the context (null allowed) and closes the trace file, keeping its path.
void qvcore_destroy(QVCore* core);

void qvcore_set_keepalive_interval(QVCore* core, int32_t ms);
// Fixed connector and file-server addresses from the client; 0.
int qvcore_set_service_addr(QVCore* core, const char* softVersion, const char* connectorIp,
                            int32_t connectorPort, const char* fileServerIp,
                            int32_t fileServerPort);
// Stores a copy of record under key, replacing an entry with that key; 0 or kErrStoreFailed.
int qvcore_add_proxy_addr(QVCore* core, const std::string& key, const ProxyAddr& record);
// A pick in 1..count (seeded by the time); reseeds count times once after an address file load.
uint16_t qvcore_random(QVCore* core, uint16_t count);

// The process-wide handles: the current core (for code that the transport calls without a
// context) and its service manager; null while no core exists.
QVCore* qvcore_current();
QVserviceManage* qvcore_service_manage();
// The operations table handed to the transport by the last qvcore_init.
const QVTransportOps& qvcore_transport_ops();

// Forgets the registered services and the transport operations (tests).
void qvcore_reset_services();

/*
 * Builds, starts, stops and frees the core context, and publishes it to code that gets no context
 * argument. qvcore_new copies the registered factories, the constructor builds the services from
 * them, and qvcore_init then gives the transport its handlers. The current core and its service
 * manager are published through atomic pointers, while the factories sit behind a mutex. Only
 * qvcore_stop quits the transport, so it belongs before qvcore_destroy.
 */
#include "servicecore/source/servicecore.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "servicecore/source/common.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/servicecore_trace.h"

namespace {


std::atomic<QVCore*> currentCore{nullptr};
std::atomic<QVserviceManage*> currentServiceManage{nullptr};
QVTransportOps transportOps{};

// Built on first use, so a factory can be registered even while other source files' statics are
// being initialised.
std::mutex& servicesLock() {
  static std::mutex lock;
  return lock;
}
QVCoreServices& registeredServices() {
  static QVCoreServices services;
  return services;
}

}  // namespace

// Replaces both factories together: one left empty in services is cleared, not kept.
void qvcore_set_services(QVCoreServices services) {
  std::lock_guard guard(servicesLock());
  registeredServices() = std::move(services);
}

void qvcore_reset_services() {
  qvcore_set_services({});
  transportOps = {};
}

QVCore::QVCore(const QVCoreServices& services) {
  // Published before the services exist, so a factory that calls qvcore_current() gets this core,
  // still partly built.
  currentCore.store(this);
  qvcore_set_keepalive_interval(this, g_keepAliveIntervalMs.load());

  m_serviceManage = std::make_unique<QVserviceManage>(*this);
  currentServiceManage.store(m_serviceManage.get());
  if (services.makeCallControl) m_callStateMachine = services.makeCallControl(*this);
  if (m_callStateMachine) m_callStateMachine->setNetworkType(g_NetworkType.load());
  if (services.makeFileClient) m_fileClient = services.makeFileClient(*this);

  m_serverFileUrl = kDefaultServerFileUrl;
}

QVCore::~QVCore() {
  // The manager's threads post to the call state machine: they end first.
  if (m_serviceManage) m_serviceManage->StopProcessing();
  m_callStateMachine.reset();
  // Cleared before the manager is freed, so later callers of qvcore_service_manage() get null.
  currentServiceManage.store(nullptr);
  m_serviceManage.reset();
  m_fileClient.reset();
  {
    std::lock_guard guard(m_proxyAddrsLock);
    m_ServiceCoreProxyAddrMap.clear();
  }
  // Transport handlers that still run must find no core rather than this freed one.
  QVCore* self = this;
  // Clears the handle only if it still names this core; a newer core's entry stays.
  currentCore.compare_exchange_strong(self, nullptr);
}

QVCore* qvcore_new(const QVCoreCallbacks& callbacks) {
  QVCoreServices services;
  {
    // Copied so that the factories run without the lock held.
    std::lock_guard guard(servicesLock());
    services = registeredServices();
  }
  auto core = std::make_unique<QVCore>(services);
  QV_TRACE("qvcore_new\n");
  // An unset factory leaves its pointer null; the partial core is then freed here, before the
  // transport starts.
  if (!core->complete()) {
    QV_TRACE("qvcore_new,call control or file client missing\n");
    return nullptr;
  }
  qvcore_init(core.get(), callbacks);
  return core.release();
}

int32_t qvcore_init(QVCore* core, const QVCoreCallbacks& callbacks) {
  // Callbacks and operations are in place before transport_init, as handlers may run once it
  // starts.
  core->m_callbacks = callbacks;
  transportOps = QVTransportOps{};
  transportOps.connectError = on_server_core_ConnectErr;
  transportOps.readMessage = read_message;
  transportOps.print = qv_transport_print;
  transportOps.keepAliveRelogin = on_server_core_keep_alive_relogin;
  transportOps.connectOk = on_server_core_ConnectOK;
  const int started = transport_init(transportOps);
  QV_TRACE("qvcore_init,transport_init,ret=%d\n", started);
  return qvcore_adjust_connect_timeout(core, -1, 0);
}

// Needs a complete core. The destructor calls StopProcessing again, so that must bear a repeat.
void qvcore_stop(QVCore* core) {
  if (core->m_callbacks.linkNotice) core->m_callbacks.linkNotice(core, 0, kStoppedKeepAliveIntervalMs);
  transport_quit();
  core->m_serviceManage->StopProcessing();
  core->m_fileClient->Stop();
  QV_TRACE("Release Finish \n");
}

void qvcore_destroy(QVCore* core) {
  delete core;
  qv_trace_file_detach();
}

// The interval belongs to the transport, not to a core, so the constructor can set it first.
void qvcore_set_keepalive_interval(QVCore*, int32_t ms) { transport_set_keepalive_interval(ms); }

int qvcore_set_service_addr(QVCore* core, const char* softVersion, const char* connectorIp,
                            int32_t connectorPort, const char* fileServerIp,
                            int32_t fileServerPort) {
  core->m_serviceManage->SetServerAddress(softVersion, connectorIp, connectorPort);
  core->m_fileClient->SetFileServerAddr(fileServerIp, fileServerPort);

  auto add = [core](ProxyAddrType type, const char* host, int32_t port) {
    ProxyAddr record;
    record.type = type;
    // A null host is stored as "", and a long one is cut to 127 characters; the key uses the cut
    // copy, so both agree.
    std::snprintf(record.host, sizeof record.host, "%s", host ? host : "");
    record.port = port;
    // Keyed "host:port" like every other entry: run together, "10.0.0.1" and 18085 would take
    // the key of "10.0.0.11" and 8085, and the same address from the server would stand twice.
    qvcore_add_proxy_addr(core, std::string(record.host) + ":" + std::to_string(port), record);
  };
  add(kProxyConnector, connectorIp, connectorPort);
  add(kProxyFileServer, fileServerIp, fileServerPort);
  return 0;
}

int qvcore_add_proxy_addr(QVCore* core, const std::string& key, const ProxyAddr& record) {
  std::lock_guard guard(core->m_proxyAddrsLock);
  core->m_ServiceCoreProxyAddrMap.insert_or_assign(key, record);
  return 0;
}

// Each pass overwrites pick, so the last seed decides: a reseed with count 4 at time 100 tries
// 100, 99, 98, 97 and keeps 97's draw. Otherwise, calls within one second with the same count
// return the same pick. A draw of 48271 with count 3 gives 48271 % 3 + 1 = 2.
uint16_t qvcore_random(QVCore* core, uint16_t count) {
  const int64_t now = GetTimeSeconds();
  int draws = 1;
  if (core->m_randomReseed) {
    core->m_randomReseed = false;
    draws = count > 0 ? count : 1;
  }
  uint32_t pick = 0;
  for (int i = 1; i <= draws; ++i) {
    std::minstd_rand generator(static_cast<uint32_t>(now - (i - 1)));
    const uint32_t drawn = generator();
    pick = count ? drawn % count + 1 : drawn + 1;
  }
  return static_cast<uint16_t>(pick);
}

QVCore* qvcore_current() { return currentCore.load(); }
QVserviceManage* qvcore_service_manage() { return currentServiceManage.load(); }
// Refers to the live table, so a later qvcore_init or reset changes what the holder sees.
const QVTransportOps& qvcore_transport_ops() { return transportOps; }

#include "servicecore/source/QVTransport.h"

#include <atomic>

namespace {
std::atomic<QVTransport*> installed{nullptr};
}  // namespace

void qvcore_set_transport(QVTransport* transport) { installed.store(transport); }
QVTransport* qvcore_transport() { return installed.load(); }

int transport_init(const QVTransportOps& ops) {
  QVTransport* transport = installed.load();
  return transport ? transport->init(ops) : -1;
}

void transport_quit() {
  if (QVTransport* transport = installed.load()) transport->quit();
}

void transport_set_keepalive_interval(int32_t ms) {
  if (QVTransport* transport = installed.load()) transport->setKeepaliveInterval(ms);
}

void transport_set_connect_timeout(int32_t ms) {
  if (QVTransport* transport = installed.load()) transport->setConnectTimeout(ms);
}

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

int transport_send_message(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                           int32_t linkMode) {
  QVTransport* transport = installed.load();
  return transport ? transport->sendMessage(frame, length, host, port, linkMode) : -1;
}

void transport_close_all() {
  if (QVTransport* transport = installed.load()) transport->closeAll();
}

int32_t transport_keep_alive(int32_t force) {
  QVTransport* transport = installed.load();
  return transport ? transport->keepAlive(force) : -1;
}

int transport_wakeup() {
  QVTransport* transport = installed.load();
  return transport ? transport->wakeup() : -2;
}

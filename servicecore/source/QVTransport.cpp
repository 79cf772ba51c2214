#include "servicecore/source/QVTransport.h"

#include <atomic>

#include "servicecore/source/tcp/QVTcpTransport.h"

namespace {
std::atomic<QVTransport*> installed{nullptr};

QVTransport& transport() {
  QVTransport* chosen = installed.load();
  return chosen ? *chosen : QVTcpTransport::sharedInstance();
}
}  // namespace

void qvcore_set_transport(QVTransport* transport) { installed.store(transport); }
QVTransport* qvcore_transport() { return &transport(); }

int transport_init(const QVTransportOps& ops) { return transport().init(ops); }
void transport_quit() { transport().quit(); }
void transport_set_keepalive_interval(int32_t ms) { transport().setKeepaliveInterval(ms); }
void transport_set_connect_timeout(int32_t ms) { transport().setConnectTimeout(ms); }

int transport_send_message(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                           int32_t linkMode) {
  return transport().sendMessage(frame, length, host, port, linkMode);
}
void transport_close_all() { transport().closeAll(); }
int transport_close_connection(const char* host, int32_t port) {
  return transport().closeConnection(host, port);
}
int32_t transport_keep_alive(int32_t force) { return transport().keepAlive(force); }
int transport_wakeup() { return transport().wakeup(); }

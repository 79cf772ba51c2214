#pragma once

#include <cstdarg>
#include <cstdint>

// The five operations through which the TCP transport calls the core, in this order. The core
// fills one process-wide table at every core creation and hands it over at transport start.
struct QVTransportOps {
  // A connection was dropped or the transport failed (reason is a 1713xx code; authType is 0).
  void (*connectError)(int32_t reason, const char* host, int32_t port, int32_t authType);
  // One complete received frame, its varint length included.
  void (*readMessage)(const uint8_t* frame, int32_t length, const char* host, int32_t port);
  // One line of the transport's own trace.
  void (*print)(const char* file, int line, int level, const char* format, va_list args);
  // A keep-alive pass found no failure; the argument is always 0.
  void (*keepAliveRelogin)(int32_t unused);
  // A new connection is in the table.
  void (*connectOk)(const char* host, int32_t port, const char* localIp);
};

// The link under the core. One transport serves the process; the TCP transport installs itself
// here, tests install fakes. The core reaches it only through the transport_* functions below,
// which do nothing (and report -1) while none is installed.
//
// Contract: quit() stops the transport's own thread and joins it.
class QVTransport {
 public:
  QVTransport() = default;
  QVTransport(const QVTransport&) = delete;
  QVTransport& operator=(const QVTransport&) = delete;
  virtual ~QVTransport() = default;

  virtual int init(const QVTransportOps& ops) = 0;
  virtual void quit() = 0;
  virtual void setKeepaliveInterval(int32_t ms) = 0;
  virtual void setConnectTimeout(int32_t ms) = 0;
};

// Installs the process's transport (Not owned; it must outlive every core). Null removes it.
void qvcore_set_transport(QVTransport* transport);
QVTransport* qvcore_transport();

// Starts the transport with the core's operations: 0, or the transport's error; -1 without one.
int transport_init(const QVTransportOps& ops);
void transport_quit();
void transport_set_keepalive_interval(int32_t ms);
void transport_set_connect_timeout(int32_t ms);

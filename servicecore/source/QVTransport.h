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
// which do nothing (and report a failure) while none is installed.
//
// Contract: quit() stops the transport's own thread and joins it. The service manager's request
// thread sends, runs the keep-alive and wakes the transport; closeAll() may come from any thread.
// The wake-up pipes of the core's other threads are theirs (QVWakeupPipe), not the transport's.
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

  // Writes one frame (varint length and envelope) to host:port; see transport_send_message.
  virtual int sendMessage(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                          int32_t linkMode) = 0;
  virtual void closeAll() = 0;
  // force 0: a keep-alive pass now; 1: only when the interval has passed. Seconds until the next
  // pass is due.
  virtual int32_t keepAlive(int32_t force) = 0;
  // Makes the transport's own loop look at its connections again (a new one may exist).
  virtual int wakeup() = 0;
};

// Link modes of transport_send_message.
constexpr int32_t kLinkModeConnect = -2;   // open a connection when none to the address exists
constexpr int32_t kLinkModeExisting = -1;  // use an existing connection only

// Installs the process's transport (Not owned; it must outlive every core). Null removes it.
void qvcore_set_transport(QVTransport* transport);
QVTransport* qvcore_transport();

// Starts the transport with the core's operations: 0, or the transport's error; -1 without one.
int transport_init(const QVTransportOps& ops);
void transport_quit();
void transport_set_keepalive_interval(int32_t ms);
void transport_set_connect_timeout(int32_t ms);
// 0 sent; 1 not sent yet (the connection is still being set up), worth one more try at once;
// negative: not sent (-1 no usable connection, -2 socket error, other send failures).
int transport_send_message(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                           int32_t linkMode);
// Closes every connection.
void transport_close_all();
// Seconds until the next keep-alive pass is due; -1 without a transport.
int32_t transport_keep_alive(int32_t force);
// Wakes the transport's loop; the write's result, or -2 without a transport.
int transport_wakeup();

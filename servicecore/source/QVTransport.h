#pragma once

#include <cstdarg>
#include <cstdint>

// The five operations through which the TCP transport calls the core, in this order. The core
// fills one process-wide table at every core creation and hands it over at transport start.
struct QVTransportOps {
  // A connection was dropped or the transport failed (reason is a 1713xx code; authType is 0).
  void (*connectError)(int32_t reason, const char* host, int32_t port, int32_t authType);
  // One complete received frame, its varint length included. The bytes are the transport's:
  // they are moved or overwritten once the call returns.
  void (*readMessage)(const uint8_t* frame, int32_t length, const char* host, int32_t port);
  // One line of the transport's own trace.
  void (*print)(const char* file, int line, int level, const char* format, va_list args);
  // A keep-alive pass found no failure; the argument is always 0.
  void (*keepAliveRelogin)(int32_t unused);
  // A new connection is in the table.
  void (*connectOk)(const char* host, int32_t port, const char* localIp);
};

// Link modes of transport_send_message.
constexpr int32_t kLinkModeConnect = -2;   // open a connection when none to the address exists
constexpr int32_t kLinkModeExisting = -1;  // use an existing connection only

// Results of transport_send_message.
constexpr int kTransportSent = 0;
constexpr int kTransportRetry = 1;          // not sent yet (the connection is still being set up)
constexpr int kTransportNoLink = -1;        // no usable connection
constexpr int kTransportSocketError = -2;   // the socket is in error
constexpr int kTransportNoSlot = -20;       // the connection was closed under the send
constexpr int kTransportWaitFailed = -30;   // waiting to write failed or stalled
constexpr int kTransportWriteFailed = -31;  // the write failed
// Result of transport_close_connection.
constexpr int kTransportNoConnection = -6;

// The link under the core. One transport serves the process: the TCP transport (QVTcpTransport)
// unless a test installs another. The core reaches it only through the transport_* functions
// below.
//
// Contract: quit() stops the transport's own thread and joins it. The service manager's request
// thread sends, runs the keep-alive and wakes the transport; closeAll() and closeConnection()
// may come from any thread. The wake-up pipes of the core's other threads are theirs
// (QVWakeupPipe), not the transport's.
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
  // 0, or kTransportNoConnection when no connection to host:port exists.
  virtual int closeConnection(const char* host, int32_t port) = 0;
  // force 0: a keep-alive pass now; 1: only when the interval has passed. Seconds until the next
  // pass is due.
  virtual int32_t keepAlive(int32_t force) = 0;
  // Makes the transport's own loop look at its connections again (a new one may exist).
  virtual int wakeup() = 0;
};

// Installs the process's transport (not owned; it must outlive every core). Null puts the TCP
// transport back.
void qvcore_set_transport(QVTransport* transport);
QVTransport* qvcore_transport();

// Starts the transport with the core's operations: 0, or the transport's error.
int transport_init(const QVTransportOps& ops);
void transport_quit();
void transport_set_keepalive_interval(int32_t ms);
void transport_set_connect_timeout(int32_t ms);
// Writes one frame to host:port. kLinkModeConnect (a login) opens a connection to the address
// when there is none, closing every other first; kLinkModeExisting only uses an existing one.
// Returns one of the kTransport* results: 0 sent; 1 worth one more try at once; negative: not
// sent.
int transport_send_message(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                           int32_t linkMode);
// Closes every connection.
void transport_close_all();
// Closes the connection to host:port: 0, or kTransportNoConnection.
int transport_close_connection(const char* host, int32_t port);
// Seconds until the next keep-alive pass is due.
int32_t transport_keep_alive(int32_t force);
// Wakes the transport's loop: the write's result.
int transport_wakeup();

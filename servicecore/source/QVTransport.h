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
constexpr int32_t kLinkModeConnect = -2;   // a login: connect when there is no link to the address
constexpr int32_t kLinkModeExisting = -1;  // every other request: use an existing link only

// Results of transport_send_message.
constexpr int kTransportSent = 0;
constexpr int kTransportRetry = 1;          // not sent, try again
constexpr int kTransportNoLink = -1;        // no usable link
constexpr int kTransportSocketError = -2;   // the socket is in error
constexpr int kTransportNoSlot = -20;       // the connection was closed under the send
constexpr int kTransportWaitFailed = -30;   // waiting to write failed or stalled
constexpr int kTransportWriteFailed = -31;  // the write failed
// Result of transport_close_connection.
constexpr int kTransportNoConnection = -6;

// The link under the core. One transport serves the process: the TCP transport
// (QVTcpTransport) unless a test installs another. The core reaches it only through the
// transport_* functions below.
//
// Contract: quit() stops the transport's own thread and joins it. Only init, quit and the two
// settings are required; the defaults of the others describe a transport without a link.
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

  virtual int sendMessage(const uint8_t* /*frame*/, int32_t /*length*/, const char* /*host*/,
                          int32_t /*port*/, int32_t /*linkMode*/) {
    return kTransportNoLink;
  }
  virtual void closeAll() {}
  virtual int closeConnection(const char* /*host*/, int32_t /*port*/) {
    return kTransportNoConnection;
  }
  // Seconds until the next keep-alive pass is due.
  virtual int32_t keepAlive(int32_t /*force*/) { return kNoKeepAliveSeconds; }

  // A day: what a transport without heartbeats asks its caller to wait.
  static constexpr int32_t kNoKeepAliveSeconds = 86400;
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

// Writes one frame (varint length + envelope) to the link of host:port. linkMode
// kLinkModeConnect opens that link when there is none (closing every other first);
// kLinkModeExisting only uses an existing one. Returns one of the kTransport* results.
int transport_send_message(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                           int32_t linkMode);
// Closes every connection.
void transport_close_all();
// Closes the connection to host:port: 0, or kTransportNoConnection.
int transport_close_connection(const char* host, int32_t port);
// The keep-alive timer. force 0 runs a pass with heartbeats now; 1 only when the interval has
// passed. Returns the seconds until the next pass is due.
int32_t transport_keep_alive(int32_t force);

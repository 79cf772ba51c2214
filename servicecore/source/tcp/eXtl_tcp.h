#pragma once

#include <sys/select.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/QVTransport.h"
#include "servicecore/source/QVWakeupPipe.h"
#include "servicecore/source/tcp/TcpConnection.h"

// The TCP transport layer: a table of three connections and the steps on it (connect, send a
// frame, receive and reassemble frames, keep-alive pass, close). QVTcpTransport drives it.
//
// Threads: the receive thread alone calls tl_set_fdset and tl_read; the request thread
// connects, sends and runs keep-alive passes; any thread may close connections. The table lock
// guards only which connection each slot holds and is never held while a callback runs. Each
// slot's receive buffer belongs to the receive thread.
class eXtl_tcp {
 public:
  static constexpr int kTableSize = 3;
  // More keep-alive passes than this without a byte back drop the connection.
  static constexpr int32_t kUnansweredKeepAliveMax = 3;

  // receiveWake: the pipe the receive thread waits on beside the sockets. Not owned.
  explicit eXtl_tcp(QVWakeupPipe& receiveWake) : receiveWake_(receiveWake) {}
  eXtl_tcp(const eXtl_tcp&) = delete;
  eXtl_tcp& operator=(const eXtl_tcp&) = delete;
  ~eXtl_tcp();

  // The core's operations that the layer fires (connect error, read message, connect OK).
  void setCallbacks(const QVTransportOps& ops);
  void clearCallbacks();
  void fireConnectError(int32_t reason, const char* host, int32_t port);

  // Both kept across stops, so a value set before start is the one start uses.
  void setConnectTimeout(int32_t ms) { connectTimeoutMs_.store(ms); }
  int32_t connectTimeout() const { return connectTimeoutMs_.load(); }
  void setKeepaliveInterval(int32_t ms) { keepAliveIntervalMs_.store(ms); }
  int32_t keepaliveInterval() const { return keepAliveIntervalMs_.load(); }

  // --- Receive thread.
  struct Watched {
    int slot;
    std::shared_ptr<TcpConnection> connection;
  };
  // Adds every connection to the read set and to `watched` (in slot order), raising *highest.
  // 0, or -1 when a descriptor is too large for select.
  int tl_set_fdset(fd_set* readable, int* highest, std::vector<Watched>* watched);
  // Receives on every watched connection that is readable, in slot order.
  void tl_read(const fd_set& readable, const std::vector<Watched>& watched);

  // --- Request thread.
  // One frame to host:port (see transport_send_message): 0, 1, -1, -2, -20, -30 or -31.
  int tl_send_message(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                      int32_t linkMode);
  // Checks every connection and sends it a heartbeat; returns the number of failures.
  int tcp_tl_keepalive();

  // --- Any thread.
  // Closes every connection (a new login's link replaces them).
  void tcp_tl_free();
  // 0, or kTransportNoConnection when no connection to host:port exists.
  int tl_close_connection(const char* host, int32_t port);
  // Closes every connection and frees the receive buffers: only while no receive thread runs.
  void tcp_tl_reset();

  // Stands in for the system's count of bytes still queued for sending (tests); null puts the
  // system's back. Returns 0 and sets *queued, or -1.
  using QueuedBytesQuery = int (*)(int socket, int* queued);
  static void setQueuedBytesQuery(QueuedBytesQuery query);

 private:
  struct Slot {
    std::shared_ptr<TcpConnection> connection;  // under lock_; null: the slot is free
    // The receive buffer: bytes received and not yet consumed as frames. The receive thread's
    // alone; it stays allocated for the slot's next connection.
    std::unique_ptr<uint8_t[]> buffer;
    std::size_t capacity = 0;
    std::size_t fill = 0;
    uint64_t bufferSerial = 0;  // the connection whose bytes the buffer holds
  };

  // Connecting and writing (eXtl_tcp_send.cpp).
  int _tcp_tl_connect_socket(const char* host, int32_t port);
  int connectAddress(int socket, const sockaddr* address, socklen_t length, const char* node,
                     int pos);
  int storeConnection(int socket, const char* host, int32_t port);
  // The writability check: 0 connected, 1 not ready, 2 still connecting, -1 error. A pending
  // socket error right after a non-blocking connect (afterConnect) counts as still connecting.
  int tcp_tl_is_connected(int socket, bool afterConnect);
  int writeFrame(TcpConnection& connection, const uint8_t* frame, int32_t length);
  int waitWritable(int socket);

  // Receiving (eXtl_tcp.cpp).
  int _tcp_tl_recv(Slot& slot, const std::shared_ptr<TcpConnection>& connection);
  bool ensureReceiveRoom(Slot& slot);
  void consumeFrames(Slot& slot, TcpConnection& connection);

  // Keep-alive (eXtl_tcp_keepalive.cpp).
  int keepAliveConnection(TcpConnection& connection);
  bool waitKeepAliveAnswer(const TcpConnection& connection);

  // Closes the connection if it still holds its slot: true when this call closed it.
  bool _tcp_tl_close_sockinfo(TcpConnection& connection);
  std::shared_ptr<TcpConnection> findConnection(const std::string& host, int32_t port) const;
  std::vector<std::shared_ptr<TcpConnection>> connections() const;

  QVWakeupPipe& receiveWake_;  // Not owned: the transport's, which outlives this layer.
  mutable std::mutex lock_;    // the table lock
  Slot slots_[kTableSize];
  uint64_t nextSerial_ = 1;  // under lock_

  std::atomic<int32_t> connectTimeoutMs_{3000};
  std::atomic<int32_t> keepAliveIntervalMs_{15000};

  std::atomic<decltype(QVTransportOps::connectError)> connectError_{nullptr};
  std::atomic<decltype(QVTransportOps::readMessage)> readMessage_{nullptr};
  std::atomic<decltype(QVTransportOps::connectOk)> connectOk_{nullptr};

  // Signalled when the receive thread clears an unanswered count, or a connection closes.
  std::mutex answerLock_;
  std::condition_variable answered_;
};

// The host text as the table keeps it: at most 64 characters; null is empty.
std::string tcp_host_text(const char* host);

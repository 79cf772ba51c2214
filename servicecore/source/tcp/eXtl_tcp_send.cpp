// Opening connections and writing frames: the request thread's side of the layer.

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "servicecore/source/qverrors.h"
#include "servicecore/source/tcp/eXtl_tcp.h"
#include "servicecore/source/tcp/eXutils.h"
#include "servicecore/source/tcp/tcp_trace.h"

namespace {

// Write waits in a row that may time out without progress before a send gives up: a peer that
// stops reading must not hold the request thread for good.
constexpr int kWriteStallLimit = 3;

const char* errorText(int error, char (&buffer)[128]) {
  return strerror_r(error, buffer, sizeof buffer);
}

timeval timeoutOf(int32_t ms) {
  if (ms < 0) ms = 0;
  return timeval{ms / 1000, (ms % 1000) * 1000};
}

void setOption(int socket, int level, int name, const void* value, socklen_t size,
               const char* label) {
  if (setsockopt(socket, level, name, value, size) != 0) {
    char text[128];
    TCP_TRACE(kTraceWarning, "setsockopt %s failed: %s\n", label, errorText(errno, text));
  }
}

}  // namespace

int eXtl_tcp::tcp_tl_is_connected(int socket, bool afterConnect) {
  if (socket < 0 || socket >= FD_SETSIZE) return -1;
  const int32_t timeoutMs = connectTimeout();
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(socket, &writable);
  timeval limit = timeoutOf(timeoutMs);
  const int ready = select(socket + 1, nullptr, &writable, nullptr, &limit);
  if (ready == 0) {
    TCP_TRACE(kTraceInfo2, "Cannot connect socket node / select timeout (%d ms)\n", timeoutMs);
    return 1;
  }
  if (ready < 0) return -1;
  int pending = 0;
  socklen_t size = sizeof pending;
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &size) != 0) return -1;
  if (pending == 0) return 0;
  char text[128];
  TCP_TRACE(kTraceInfo2, "Cannot connect socket node / %s[%d]\n", errorText(pending, text),
            pending);
  if (afterConnect) {
    TCP_TRACE(kTraceInfo2, " connect socket node EINPROGRESS return 2\n");
    return 2;
  }
  TCP_TRACE(kTraceInfo2, "Cannot connect socket node NOT EINPROGRESS return -1\n");
  return -1;
}

int eXtl_tcp::_tcp_tl_connect_socket(const char* host, int32_t port) {
  int freePos = -1;
  {
    std::lock_guard guard(lock_);
    for (int pos = kTableSize - 1; pos >= 0; --pos) {
      if (!slots_[pos].connection) freePos = pos;
    }
  }
  if (freePos < 0) {
    TCP_TRACE(kTraceError, "tcp_socket_tab is full - cannot create new socket!\n");
    return -1;
  }

  addrinfo* addresses = nullptr;
  const int resolved = eXosip_get_addrinfo(&addresses, host, port, IPPROTO_TCP);
  if (resolved != 0) {
    TCP_TRACE(kTraceError, "eXosip_get_addrinfo res=%d,host=%s,port=%d\n", resolved,
              host ? host : "", port);
    return -1;
  }

  int connected = -1;
  int result = -1;
  for (const addrinfo* address = addresses; address; address = address->ai_next) {
    if (address->ai_protocol != IPPROTO_TCP) {
      TCP_TRACE(kTraceInfo2, "Skipping protocol %d\n", address->ai_protocol);
      continue;
    }
    char node[64] = "";
    _eXosip_getnameinfo(address->ai_addr, address->ai_addrlen, node, sizeof node);
    if (const auto existing = findConnection(node, port)) {
      result = existing->slot;
      break;
    }
    const int socket = ::socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket < 0) {
      char text[128];
      TCP_TRACE(kTraceError, "Cannot create socket %s!\n", errorText(errno, text));
      continue;
    }
    const int outcome =
        connectAddress(socket, address->ai_addr, address->ai_addrlen, node, freePos);
    if (outcome == 0) {
      connected = socket;
      break;
    }
    ::close(socket);
    if (outcome == -2) {
      result = -2;
      break;
    }
  }
  freeaddrinfo(addresses);
  if (connected < 0) return result;
  return storeConnection(connected, host, port);
}

// Prepares and connects one socket: 0 connected, -2 still connecting when the time-out ended
// (the caller tries no further address), -1 this address failed.
int eXtl_tcp::connectAddress(int socket, const sockaddr* address, socklen_t length,
                             const char* node, int pos) {
  if (address->sa_family == AF_INET6) {
    const int only = 1;
    if (setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) != 0) return -1;
  }
  const int flags = fcntl(socket, F_GETFL);
  if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
  const int off = 0;
  setOption(socket, IPPROTO_TCP, TCP_NODELAY, &off, sizeof off, "TCP_NODELAY");
  // Close resets the connection instead of lingering.
  const linger reset{1, 0};
  setOption(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset, "SO_LINGER");
  setOption(socket, SOL_SOCKET, SO_KEEPALIVE, &off, sizeof off, "SO_KEEPALIVE");
  // No SO_NOSIGPIPE here: writes pass MSG_NOSIGNAL, and SIGPIPE is ignored process-wide.

  if (connect(socket, address, length) == 0) return 0;
  const int error = errno;
  if (error == EINPROGRESS) {
    const int state = tcp_tl_is_connected(socket, true);
    if (state == 0) return 0;
    if (state == 1 || state == 2) {
      TCP_TRACE(kTraceInfo2,
                "is_connected,socket node:%s, socket %d [pos=%d], family:%d, in progress\n", node,
                socket, pos, address->sa_family);
      return -2;
    }
    return -1;
  }
  char text[128];
  TCP_TRACE(kTraceError, "Cannot connect socket node:%s family:%d %s[%d]\n", node,
            address->sa_family, errorText(error, text), error);
  return -1;
}

int eXtl_tcp::storeConnection(int socket, const char* host, int32_t port) {
  std::shared_ptr<TcpConnection> connection;
  {
    std::lock_guard guard(lock_);
    for (int pos = 0; pos < kTableSize && !connection; ++pos) {
      if (slots_[pos].connection) continue;
      connection =
          std::make_shared<TcpConnection>(socket, tcp_host_text(host), port, pos, nextSerial_++);
      slots_[pos].connection = connection;
    }
  }
  if (!connection) {
    ::close(socket);
    return -1;
  }
  const char* stored = connection->host.c_str();
  TCP_TRACE(kTraceInfo1, "add socket info , socket %d [pos=%d], ip:%s port=%d\n", socket,
            connection->slot, stored, port);
  sockaddr_storage local{};
  auto* localAddress = reinterpret_cast<sockaddr*>(&local);
  socklen_t size = sizeof local;
  char localText[64] = "";
  if (getsockname(socket, localAddress, &size) == 0 &&
      _eXosip_getnameinfo(localAddress, size, localText, sizeof localText) == 0) {
    TCP_TRACE(kTraceInfo1, "get local ip[%s],socket %d [pos=%d]\n", localText, socket,
              connection->slot);
    if (auto connectOk = connectOk_.load()) connectOk(stored, port, localText);
  }
  // The receive thread adds the socket to its wait.
  receiveWake_.wake();
  return connection->slot;
}

int eXtl_tcp::tl_send_message(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                              int32_t linkMode) {
  if (!frame || length <= 0) return kTransportNoLink;
  std::shared_ptr<TcpConnection> connection = findConnection(tcp_host_text(host), port);
  int pos = -1;
  if (connection) {
    TCP_TRACE(kTraceInfo2, "reusing connection (to dest=%s:%i)\n", connection->host.c_str(), port);
  } else if (linkMode == kLinkModeConnect) {
    tcp_tl_free();
    pos = _tcp_tl_connect_socket(host, port);
    if (pos == -2) {
      TCP_TRACE(kTraceWarning,
                "_tcp_tl_connect_socket select time out res=%d,socket node:%s,type=%d\n", pos,
                host ? host : "", linkMode);
      return kTransportRetry;
    }
    if (pos >= 0) {
      std::lock_guard guard(lock_);
      connection = slots_[pos].connection;
    }
  }
  if (!connection) {
    TCP_TRACE(kTraceWarning, "connect_socket, pos=%d,out_socket=%d\n", pos, -1);
    return kTransportNoLink;
  }

  // A connection is stored only once connected, and the receive thread closes it when it
  // fails: the check is needed only after a write had to wait for room, where it gives the
  // request thread's retry instead of a long wait.
  const int state = connection->writable.load() ? 0 : tcp_tl_is_connected(connection->socket, false);
  if (state == 1 || state == 2) {
    TCP_TRACE(kTraceWarning, "is_connected i=%d,socket node:%s, socket %d [pos=%d], socket \n",
              state, connection->host.c_str(), connection->socket, connection->slot);
    return kTransportRetry;
  }
  if (state < 0) {
    TCP_TRACE(kTraceError, "socket node:%s, socket %d [pos=%d], socket error\n",
              connection->host.c_str(), connection->socket, connection->slot);
    return kTransportSocketError;
  }
  // The length alone: the frame holds message texts, passwords and link ids.
  TCP_TRACE(kTraceInfo1, "Message sent: (to dest=%s:%i) %d bytes\n", connection->host.c_str(), port,
            static_cast<int>(length));
  return writeFrame(*connection, frame, length);
}

int eXtl_tcp::waitWritable(int socket) {
  const int32_t timeoutMs = connectTimeout();
  timeval limit = timeoutOf(timeoutMs);
  if (limit.tv_usec == 0) limit.tv_usec = 10000;
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(socket, &writable);
  return select(socket + 1, nullptr, &writable, nullptr, &limit);
}

int eXtl_tcp::writeFrame(TcpConnection& connection, const uint8_t* frame, int32_t length) {
  const char* host = connection.host.c_str();
  auto droppedUnderUs = [&] {
    TCP_TRACE(kTraceError, "could not find sockinfo for socket %d! dropping message\n",
              connection.socket);
    fireConnectError(kErrLinkSendNoSlot, "", 0);
    return kTransportNoSlot;
  };
  auto fail = [&](int result) {
    if (_tcp_tl_close_sockinfo(connection)) {
      fireConnectError(kErrLinkSendFailed, host, connection.port);
    }
    return result;
  };
  if (connection.closed.load()) return droppedUnderUs();

  TCP_TRACE_BYTES(frame, static_cast<std::size_t>(length));
  int32_t sent = 0;
  int stalls = 0;
  bool waited = false;
  while (true) {
    const int32_t left = length - sent;
    const ssize_t written =
        send(connection.socket, frame + sent, static_cast<std::size_t>(left), MSG_NOSIGNAL);
    if (written >= 0) {
      sent += static_cast<int32_t>(written);
      if (sent == length) {
        TCP_TRACE(kTraceInfo2, "TCP partial write: wrote %i byte of %i\n",
                  static_cast<int>(written), left);
        connection.writable.store(!waited);
        return kTransportSent;
      }
      TCP_TRACE(kTraceInfo2, "TCP partial write: wrote %i instead of %i\n",
                static_cast<int>(written), left);
      stalls = 0;
      continue;
    }
    const int error = errno;
    if (error == EINTR || error == EAGAIN) {
      waited = true;  // no room: the next send checks first
      connection.writable.store(false);
      const int ready = waitWritable(connection.socket);
      if (ready > 0) continue;
      if (ready == 0) {
        TCP_TRACE(kTraceWarning, "TCP timeout: %d ms\n", connectTimeout());
        if (++stalls < kWriteStallLimit) continue;
      } else {
        TCP_TRACE(kTraceError, "TCP select error: %s:%i\n", host, connection.port);
      }
      return fail(kTransportWaitFailed);
    }
    if (connection.closed.load()) return droppedUnderUs();
    char text[128];
    TCP_TRACE(kTraceError, "TCP error: %s\n", errorText(error, text));
    return fail(kTransportWriteFailed);
  }
}

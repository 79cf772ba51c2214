#include "servicecore/source/tcp/eXtl_tcp.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "servicecore/source/qverrors.h"
#include "servicecore/source/tcp/tcp_frame.h"
#include "servicecore/source/tcp/tcp_trace.h"

namespace {

constexpr std::size_t kHostTextMax = 64;
// A fresh receive buffer; it grows while frames are larger and falls back once emptied.
constexpr std::size_t kReceiveBufferSize = 4196;
constexpr std::size_t kReceiveBufferStep = 1000;

}  // namespace

std::string tcp_host_text(const char* host) {
  if (!host) return {};
  return std::string(host, strnlen(host, kHostTextMax));
}

eXtl_tcp::~eXtl_tcp() { tcp_tl_reset(); }

void eXtl_tcp::setCallbacks(const QVTransportOps& ops) {
  connectError_.store(ops.connectError);
  readMessage_.store(ops.readMessage);
  connectOk_.store(ops.connectOk);
}

void eXtl_tcp::clearCallbacks() {
  connectError_.store(nullptr);
  readMessage_.store(nullptr);
  connectOk_.store(nullptr);
}

void eXtl_tcp::fireConnectError(int32_t reason, const char* host, int32_t port) {
  if (auto connectError = connectError_.load()) connectError(reason, host, port, 0);
}

// --- The table ---------------------------------------------------------------------------------

std::shared_ptr<TcpConnection> eXtl_tcp::findConnection(const std::string& host,
                                                        int32_t port) const {
  std::lock_guard guard(lock_);
  for (const Slot& slot : slots_) {
    if (slot.connection && slot.connection->port == port && slot.connection->host == host) {
      return slot.connection;
    }
  }
  return nullptr;
}

std::vector<std::shared_ptr<TcpConnection>> eXtl_tcp::connections() const {
  std::vector<std::shared_ptr<TcpConnection>> all;
  std::lock_guard guard(lock_);
  for (const Slot& slot : slots_) {
    if (slot.connection) all.push_back(slot.connection);
  }
  return all;
}

bool eXtl_tcp::_tcp_tl_close_sockinfo(TcpConnection& connection) {
  {
    std::lock_guard guard(lock_);
    Slot& slot = slots_[connection.slot];
    if (slot.connection.get() != &connection) return false;
    connection.closed.store(true);
    // Ends any wait or transfer on it now; the descriptor goes with the last holder.
    shutdown(connection.socket, SHUT_RDWR);
    slot.connection.reset();
  }
  {
    std::lock_guard guard(answerLock_);
    answered_.notify_all();
  }
  // The receive thread drops the socket from its wait.
  receiveWake_.wake();
  return true;
}

void eXtl_tcp::tcp_tl_free() {
  TCP_TRACE(kTraceInfo2, "tcp_tl_free\n");
  for (const auto& connection : connections()) _tcp_tl_close_sockinfo(*connection);
}

int eXtl_tcp::tl_close_connection(const char* host, int32_t port) {
  const auto connection = findConnection(tcp_host_text(host), port);
  if (!connection) return kTransportNoConnection;
  _tcp_tl_close_sockinfo(*connection);
  return 0;
}

void eXtl_tcp::tcp_tl_reset() {
  for (const auto& connection : connections()) _tcp_tl_close_sockinfo(*connection);
  for (Slot& slot : slots_) {
    slot.buffer.reset();
    slot.capacity = 0;
    slot.fill = 0;
    slot.bufferSerial = 0;
  }
}

// --- Receiving ---------------------------------------------------------------------------------

int eXtl_tcp::tl_set_fdset(fd_set* readable, int* highest, std::vector<Watched>* watched) {
  std::lock_guard guard(lock_);
  for (int pos = 0; pos < kTableSize; ++pos) {
    const auto& connection = slots_[pos].connection;
    if (!connection) continue;
    if (connection->socket >= FD_SETSIZE) {
      TCP_TRACE(kTraceError, "error, max>=FD_SETSIZE \n");
      return -1;
    }
    FD_SET(connection->socket, readable);
    *highest = std::max(*highest, connection->socket);
    watched->push_back({pos, connection});
  }
  return 0;
}

void eXtl_tcp::tl_read(const fd_set& readable, const std::vector<Watched>& watched) {
  for (const Watched& entry : watched) {
    if (FD_ISSET(entry.connection->socket, &readable)) {
      _tcp_tl_recv(slots_[entry.slot], entry.connection);
    }
  }
}

bool eXtl_tcp::ensureReceiveRoom(Slot& slot) {
  if (!slot.buffer || (slot.fill == 0 && slot.capacity > kReceiveBufferSize)) {
    slot.buffer.reset(new (std::nothrow) uint8_t[kReceiveBufferSize]);
    slot.capacity = slot.buffer ? kReceiveBufferSize : 0;
    return slot.buffer != nullptr;
  }
  if (slot.fill < slot.capacity) return true;
  // Full: the front holds one incomplete frame. Grow to all of it when its length is known, so
  // a large frame costs a few reads instead of one per step.
  std::size_t wanted = slot.capacity + kReceiveBufferStep;
  const TcpFrameItem front = tcp_frame_next(slot.buffer.get(), slot.fill);
  if (front.kind == TcpFrameItem::kNeedMore && front.headSize > 0) {
    wanted = std::max(wanted, static_cast<std::size_t>(front.size()));
  }
  std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[wanted]);
  if (!grown) return false;
  std::memcpy(grown.get(), slot.buffer.get(), slot.fill);
  slot.buffer = std::move(grown);
  slot.capacity = wanted;
  return true;
}

int eXtl_tcp::_tcp_tl_recv(Slot& slot, const std::shared_ptr<TcpConnection>& connection) {
  // Closed meanwhile by another thread: its bytes are lost with it.
  if (connection->closed.load()) return 0;
  if (slot.bufferSerial != connection->serial) {
    slot.bufferSerial = connection->serial;
    slot.fill = 0;
  }
  if (!ensureReceiveRoom(slot)) return -4;

  const ssize_t received =
      recv(connection->socket, slot.buffer.get() + slot.fill, slot.capacity - slot.fill, 0);
  const char* host = connection->host.c_str();
  if (received == 0) {
    TCP_TRACE(kTraceInfo1, "socket %s:%i: eof closed by remote,need to registered\n", host,
              connection->port);
    if (_tcp_tl_close_sockinfo(*connection)) {
      fireConnectError(kErrLinkPeerClosed, host, connection->port);
    }
    return -1;
  }
  if (received < 0) {
    const int error = errno;
    if (error == EINTR || error == EAGAIN) return 0;
    char text[128];
    TCP_TRACE(kTraceError, "socket %s:%i: error %d,%s\n", host, connection->port, error,
              strerror_r(error, text, sizeof text));
    if (_tcp_tl_close_sockinfo(*connection)) {
      fireConnectError(kErrLinkPeerClosed, host, connection->port);
    }
    return -1;
  }

  TCP_TRACE_BYTES(slot.buffer.get() + slot.fill, static_cast<std::size_t>(received));
  // Anything received proves the link alive.
  if (connection->unansweredKeepAlives.exchange(0) > 0) {
    std::lock_guard guard(answerLock_);
    answered_.notify_all();
  }
  slot.fill += static_cast<std::size_t>(received);
  consumeFrames(slot, *connection);
  return 0;
}

void eXtl_tcp::consumeFrames(Slot& slot, TcpConnection& connection) {
  const uint8_t* bytes = slot.buffer.get();
  const std::size_t fill = slot.fill;
  const char* host = connection.host.c_str();
  const int32_t port = connection.port;
  std::size_t consumed = 0;

  if (fill == 1 && bytes[0] == 0) {
    TCP_TRACE(kTraceInfo2, "socket %s:%i: standard keep alive received heart(0)\n", host, port);
    consumed = 1;
  } else if (fill == 2 && bytes[0] == 0 && bytes[1] == 0) {
    TCP_TRACE(kTraceInfo2, "socket %s:%i: standard keep alive received heart(00)\n", host, port);
    consumed = 2;
  }
  while (consumed < fill) {
    const TcpFrameItem item = tcp_frame_next(bytes + consumed, fill - consumed);
    if (item.headSize == 0) break;  // the length itself is still incomplete
    TCP_TRACE(kTraceInfo1, "sockinfo->buflen=%d,buflen=%d,datalen=%d,headsize=%d\r\n",
              static_cast<int>(fill), static_cast<int>(fill - consumed), item.length,
              item.headSize);
    if (item.kind == TcpFrameItem::kBadLength) {
      TCP_TRACE(kTraceError, "ERR_TCP_READESSAGE_PROTOBUF_HEAD datalen=%d\r\n", item.length);
      if (_tcp_tl_close_sockinfo(connection)) fireConnectError(kErrLinkFrameLength, host, port);
      consumed = fill;
      break;
    }
    if (item.kind == TcpFrameItem::kNeedMore) break;
    if (item.kind == TcpFrameItem::kFrame) {
      if (auto readMessage = readMessage_.load()) {
        readMessage(bytes + consumed, item.size(), host, port);
      }
    }
    consumed += static_cast<std::size_t>(item.size());
    // A handler may have closed the link: what is left belonged to it.
    if (connection.closed.load()) consumed = fill;
  }

  if (consumed < fill) {
    std::memmove(slot.buffer.get(), bytes + consumed, fill - consumed);
    slot.fill = fill - consumed;
  } else {
    slot.fill = 0;
  }
}

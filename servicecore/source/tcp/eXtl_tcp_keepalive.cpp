// The keep-alive pass: checks each connection and sends it a heartbeat.

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>

#include "servicecore/source/qverrors.h"
#include "servicecore/source/tcp/eXtl_tcp.h"
#include "servicecore/source/tcp/tcp_trace.h"

namespace {

constexpr uint8_t kHeartbeat[2] = {0, 0};

int systemQueuedBytes(int socket, int* queued) { return ioctl(socket, SIOCOUTQ, queued); }

std::atomic<eXtl_tcp::QueuedBytesQuery> queuedBytesQuery{systemQueuedBytes};

}  // namespace

void eXtl_tcp::setQueuedBytesQuery(QueuedBytesQuery query) {
  queuedBytesQuery.store(query ? query : systemQueuedBytes);
}

int eXtl_tcp::tcp_tl_keepalive() {
  const auto all = connections();
  if (all.empty()) {
    TCP_TRACE(kTraceWarning, "tcp_tl_keepalive tcp_socket_tab.socket null \n");
    fireConnectError(kErrLinkKeepAliveNoLink, "", 0);
    return 1;
  }
  int failures = 0;
  for (const auto& connection : all) failures += keepAliveConnection(*connection);
  return failures;
}

// One connection's part of the pass: 1 when it was dropped, else 0.
int eXtl_tcp::keepAliveConnection(TcpConnection& connection) {
  const char* host = connection.host.c_str();
  const int32_t port = connection.port;
  auto drop = [&](int32_t reason) {
    if (_tcp_tl_close_sockinfo(connection)) fireConnectError(reason, host, port);
    return 1;
  };

  const int state = tcp_tl_is_connected(connection.socket, false);
  if (state < 0) {
    TCP_TRACE(kTraceError, "tcp_tl_keepalive socket node:%s:%i, socket %d [pos=%d], socket error\n",
              host, port, connection.socket, connection.slot);
    return drop(kErrLinkKeepAliveCheckFailed);
  }
  const bool heartbeats = keepaliveInterval() > 0;
  if (!heartbeats) return 0;
  // The pass that finds the count already at the limit drops the link before its heartbeat.
  if (connection.unansweredKeepAlives.fetch_add(1) + 1 > kUnansweredKeepAliveMax) {
    const bool closed = _tcp_tl_close_sockinfo(connection);
    TCP_TRACE(kTraceWarning, "%s,Keep Alive no response more than %d times,disconnect\n",
              state == 0 ? "connected" : "progress", kUnansweredKeepAliveMax);
    if (closed) fireConnectError(kErrLinkKeepAliveUnanswered, host, port);
    return 1;
  }

  const ssize_t sent = send(connection.socket, kHeartbeat, sizeof kHeartbeat, MSG_NOSIGNAL);
  TCP_TRACE(kTraceInfo2, "tcp_tl_keepalive send ret =%d,socket= %d,send_keepalive_count=%d\n",
            static_cast<int>(sent), connection.socket, connection.unansweredKeepAlives.load());
  if (sent <= 0) return drop(kErrLinkKeepAliveSendFailed);
  if (waitKeepAliveAnswer(connection)) return 0;
  if (connection.closed.load()) return 0;  // closed meanwhile; whoever closed it reported it

  int queued = 0;
  if (queuedBytesQuery.load()(connection.socket, &queued) != 0) {
    TCP_TRACE(kTraceWarning, "tcp_tl_keepalive, ioctl,ret=%i, socket= %d\n", -1, connection.socket);
    return 0;
  }
  if (queued == 0) {
    // The heartbeat left the device; a slow answer is not held against the link.
    int32_t count = connection.unansweredKeepAlives.load();
    while (count > 0 && !connection.unansweredKeepAlives.compare_exchange_weak(count, count - 1)) {
    }
    return 0;
  }
  if (connection.unansweredKeepAlives.load() > 0) {
    TCP_TRACE(kTraceWarning,
              "tcp_tl_keepalive,ioctl，disconnect, socket node:%s:%i, socket %d [pos=%d], "
              "pending>0&&send_keepalive_count>0\n",
              host, port, connection.socket, connection.slot);
    return drop(kErrLinkKeepAliveQueued);
  }
  return 0;
}

// Waits up to the connect time-out for the receive thread to clear the count. Like the socket
// waits, this one is on the real clock: it waits for bytes, not for the process's time.
bool eXtl_tcp::waitKeepAliveAnswer(const TcpConnection& connection) {
  std::unique_lock guard(answerLock_);
  return answered_.wait_for(guard, std::chrono::milliseconds(connectTimeout()), [&] {
    return connection.unansweredKeepAlives.load() == 0 || connection.closed.load();
  }) && connection.unansweredKeepAlives.load() == 0;
}

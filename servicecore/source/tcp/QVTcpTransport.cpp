#include "servicecore/source/tcp/QVTcpTransport.h"

#include <sys/select.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>

#include "platform/base/clock.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/tcp/tcp_trace.h"

namespace {

// The receive thread wakes for data, for its pipe, or after a day.
constexpr time_t kReceiveWaitSeconds = 86400;
// Pause after a failed wait, so a lasting failure does not spin.
constexpr int32_t kFailedWaitPauseMicroseconds = 10000;

int64_t nowSeconds() { return static_cast<int64_t>(std::floor(foundation::clock().now())); }

}  // namespace

QVTcpTransport::~QVTcpTransport() {
  if (stopState_.load() != kStopped) quit();
}

QVTcpTransport& QVTcpTransport::sharedInstance() {
  static auto* transport = new QVTcpTransport;
  return *transport;
}

int QVTcpTransport::init(const QVTransportOps& ops) {
  std::lock_guard guard(lifecycle_);
  if (stopState_.load() != kStopped) return -1;
  print_ = ops.print;
  tcp_trace_set_hook(print_);
  if (receiveWake_.readDescriptor() < 0) {
    TCP_TRACE(kTraceFatal, "eXosip: Cannot create wake-up pipe!\n");
    tcp_trace_clear_hook(print_);
    return -1;
  }
  lastKeepAliveSeconds_.store(nowSeconds());
  layer_.setCallbacks(ops);
  keepAliveRelogin_.store(ops.keepAliveRelogin);
  // Writing to a link the peer has reset must fail, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  layer_.tcp_tl_reset();

  stopState_.store(kRunning);
  thread_ = CreateWorkerThread(this, &QVTcpTransport::_eXosip_thread, 0);
  if (thread_ == QVThread{}) {
    TCP_TRACE(kTraceFatal, "eXosip: Cannot start thread!");
    stopState_.store(kStopped);
    layer_.clearCallbacks();
    keepAliveRelogin_.store(nullptr);
    tcp_trace_clear_hook(print_);
    return -1;
  }
  return 0;
}

void QVTcpTransport::quit() {
  std::lock_guard guard(lifecycle_);
  if (stopState_.load() == kStopped) {
    TCP_TRACE(kTraceWarning, "eXosip: already stopped!\n");
    return;
  }
  stopState_.store(kStopping);
  receiveWake_.wake();
  if (JoinWorkerThread(thread_) != 0) TCP_TRACE(kTraceError, "eXosip: can't terminate thread!\n");
  thread_ = QVThread{};

  layer_.tcp_tl_reset();
  layer_.clearCallbacks();
  keepAliveRelogin_.store(nullptr);
  tcp_trace_clear_hook(print_);
  print_ = nullptr;
  stopState_.store(kStopped);
}

int QVTcpTransport::sendMessage(const uint8_t* frame, int32_t length, const char* host,
                                int32_t port, int32_t linkMode) {
  if (stopState_.load() != kRunning) return kTransportNoLink;
  return layer_.tl_send_message(frame, length, host, port, linkMode);
}

int32_t QVTcpTransport::keepAlive(int32_t force) {
  const int32_t intervalSeconds = layer_.keepaliveInterval() / 1000;
  if (stopState_.load() != kRunning) return intervalSeconds;
  const int64_t now = nowSeconds();
  const int64_t last = force == 0 ? 0 : lastKeepAliveSeconds_.load();
  const int64_t remaining = last + intervalSeconds - now;
  if (remaining > 0 && remaining <= intervalSeconds) return static_cast<int32_t>(remaining);

  TCP_TRACE(kTraceInfo2, "keep alive:");
  lastKeepAliveSeconds_.store(now);
  const int failures = layer_.tcp_tl_keepalive();
  receiveWake_.wake();
  if (failures == 0) {
    if (auto relogin = keepAliveRelogin_.load()) relogin(0);
  }
  return intervalSeconds;
}

void* QVTcpTransport::_eXosip_thread(void* transport) {
  auto* self = static_cast<QVTcpTransport*>(transport);
  while (self->stopState_.load() == kRunning) {
    if (self->_eXosip_read_message() < 0) {
      TCP_TRACE(kTraceError, "eXosip: read message error");
      self->layer_.fireConnectError(kErrLinkWaitFailed, "", 0);
      // On the pipe, so that a stop cuts the pause short.
      self->receiveWake_.wait(0, kFailedWaitPauseMicroseconds);
    }
  }
  return nullptr;
}

int QVTcpTransport::_eXosip_read_message() {
  const int pipe = receiveWake_.readDescriptor();
  fd_set readable;
  FD_ZERO(&readable);
  int highest = -1;
  if (pipe >= FD_SETSIZE) {
    TCP_TRACE(kTraceError, "error, max>=FD_SETSIZE \n");
    return -1;
  }
  if (pipe >= 0) {
    FD_SET(pipe, &readable);
    highest = pipe;
  }
  // Holding the watched connections keeps their descriptors open until this wait is over.
  watched_.clear();
  const int listed = layer_.tl_set_fdset(&readable, &highest, &watched_);
  if (listed < 0) {
    watched_.clear();
    return -1;
  }
  timeval limit{kReceiveWaitSeconds, 0};
  const int ready = select(highest + 1, &readable, nullptr, nullptr, &limit);
  if (ready < 0) {
    const int error = errno;
    watched_.clear();
    if (error == EINTR || error == EAGAIN) {
      TCP_TRACE(kTraceWarning, "select error, continue to select \n");
      return 0;
    }
    return -1;
  }
  if (pipe >= 0 && FD_ISSET(pipe, &readable)) receiveWake_.drain();
  if (ready > 0 && stopState_.load() == kRunning) layer_.tl_read(readable, watched_);
  watched_.clear();
  return 0;
}

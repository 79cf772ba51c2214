#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "servicecore/source/QVTransport.h"
#include "servicecore/source/QVWakeupPipe.h"
#include "servicecore/source/common.h"
#include "servicecore/source/tcp/eXtl_tcp.h"

// The TCP transport: the one link between the client and the communication service's
// connector. It opens the link when a login is sent, writes frames, receives and reassembles
// frames on a thread of its own (the receive thread, waiting in select on every connection and
// its wake-up pipe), checks the link with heartbeats when the caller's keep-alive timer asks,
// and reports every loss through the connect error operation.
//
// Threads: init and quit on the core's creating thread; sends, keep-alive passes and connects on
// the request thread; closes from anywhere. The core's operations run on the receive thread
// (frames, receive and framing errors) and on the request thread (the rest). None of them may
// call quit.
class QVTcpTransport final : public QVTransport {
 public:
  QVTcpTransport() = default;
  ~QVTcpTransport() override;

  // The process's transport (never destroyed: threads may use it until exit).
  static QVTcpTransport& sharedInstance();

  // 0; -1 when already started, when its wake-up pipe could not be made or the thread cannot
  // start.
  int init(const QVTransportOps& ops) override;
  // Stops and joins the receive thread, then closes every connection. Logs and returns when
  // already stopped.
  void quit() override;
  void setKeepaliveInterval(int32_t ms) override { layer_.setKeepaliveInterval(ms); }
  void setConnectTimeout(int32_t ms) override { layer_.setConnectTimeout(ms); }

  // -1 while stopped: a link nobody receives on is of no use.
  int sendMessage(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                  int32_t linkMode) override;
  void closeAll() override { layer_.tcp_tl_free(); }
  int closeConnection(const char* host, int32_t port) override {
    return layer_.tl_close_connection(host, port);
  }
  // Wakes the receive thread, so that it waits on a new connection too.
  int wakeup() override { return receiveWake_.wake(); }
  // The keep-alive timer: force 0 runs a pass now, 1 only once the interval has passed since
  // the last one (or the clock went back). Returns the seconds until the next pass is due.
  int32_t keepAlive(int32_t force) override;

 private:
  enum StopState : int { kRunning = 0, kStopping = 1, kStopped = -1 };

  static void* _eXosip_thread(void* transport);
  // One wait of the receive thread: 0, or -1 when it failed.
  int _eXosip_read_message();

  QVWakeupPipe receiveWake_{"_eXosip"};  // before layer_, which uses it
  eXtl_tcp layer_{receiveWake_};
  std::atomic<int> stopState_{kStopped};
  std::atomic<int64_t> lastKeepAliveSeconds_{0};
  std::atomic<decltype(QVTransportOps::keepAliveRelogin)> keepAliveRelogin_{nullptr};
  decltype(QVTransportOps::print) print_ = nullptr;  // under lifecycle_
  QVThread thread_{};                                // under lifecycle_
  std::vector<eXtl_tcp::Watched> watched_;           // the receive thread's
  std::mutex lifecycle_;                             // one init or quit at a time
};

#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/idle_watch.h"
#include "platform/net/transport.h"

namespace net {

// Real HTTP through libcurl on one curl multi handle, so any number of requests run at once
// without a thread each. send() starts its request on the calling thread: a request on a kept
// connection is on the wire before send() returns, with no hand-over to another thread first.
// One worker thread waits (epoll) on every socket curl watches and drives the transfers on as
// their answers come, and runs curl's timers and the time-outs. While the main loop waits with
// nothing to do and a request is running, the main loop's thread waits on the sockets in the
// worker's stead (an idle watch): the answer, which goes to the main loop anyway, then wakes
// one thread instead of two. Completions run on the thread that finished the transfer: the
// worker, the main loop's thread, or the sender when curl failed or finished at once.
//
// Easy handles are kept per host after their request and reused by the next request to it
// (connections are the multi handle's, kept alive between requests).
//
// A request times out after Request::timeout seconds without progress (no byte sent or
// received, connecting included), as the platform's idle time-out does, not after a fixed
// total. Failures map to kErrorTimedOut or kErrorCannotConnect with curl's reason. No cookies
// are kept and redirects are not followed.
//
// Threads: every use of the multi handle, the transfers and the kept handles is under mutex_;
// completions run after it is released. The destructor leaves the main loop, then stops and
// joins the worker. Requests still running then are abandoned: their completions are
// destroyed without being called, since the process or test is ending.
class CurlTransport final : public Transport, private foundation::IdleWatch {
 public:
  CurlTransport();
  ~CurlTransport() override;

  void send(Request request, Done done) override;

  // How often the worker has woken, for any reason (so tests can tell waiting from spinning).
  std::uint64_t workerWakeUps();

 private:
  using SteadyClock = std::chrono::steady_clock;
  struct Transfer;
  // Completions of finished transfers, run once the lock is released.
  using Finished = std::vector<std::pair<Done, Response>>;

  void run();
  void startLocked(std::unique_ptr<Transfer> transfer, Finished& finished);
  // Lets curl act on a socket's readiness (or on its timer, for CURL_SOCKET_TIMEOUT), then
  // collects what finished.
  void driveLocked(int socket, int events, Finished& finished);
  // Drives every socket that is ready now.
  void driveReadySocketsLocked(Finished& finished);
  void finishLocked(void* easy, int curlCode, Finished& finished);
  void expireIdleLocked(Finished& finished);
  SteadyClock::time_point nextWakeLocked() const;
  // Sets the worker's alarm for nextWakeLocked(): always from the worker itself; from other
  // threads only to bring it forward, which needs no wake-up of the worker.
  enum class Rearm { Always, IfEarlier };
  void armAlarmLocked(Rearm rearm);
  void* takeHandleLocked(const std::string& host);
  void keepHandleLocked(const std::string& host, void* easy);
  static void deliver(Finished& finished);

  static int onSocket(void* easy, int socket, int what, void* self, void* socketData);
  static int onTimer(void* multi, long milliseconds, void* self);

  // The main loop's turn at waiting on the sockets.
  int beginIdleWait() override;
  void onIdleReadable() override;
  void endIdleWait() override;

  std::mutex mutex_;
  void* multi_ = nullptr;                              // CURLM, kept out of this header.
  std::map<void*, std::unique_ptr<Transfer>> active_;  // By CURL easy handle.
  std::map<std::string, std::vector<void*>> keptHandles_;  // Idle easy handles by host.
  // When curl wants its timer run; max() for never.
  SteadyClock::time_point curlDue_ = SteadyClock::time_point::max();
  // When alarm_ wakes the worker.
  SteadyClock::time_point alarmAt_ = SteadyClock::time_point::max();
  bool stopping_ = false;
  int sockets_ = -1;     // epoll of the sockets curl watches
  int workerWaits_ = -1;  // epoll the worker waits on: wake_, alarm_, and sockets_ unless lent
  int wake_ = -1;         // eventfd, for the stop
  int alarm_ = -1;        // timerfd, for curl's timer and the time-outs
  bool socketsLent_ = false;  // to the main loop, which waits on sockets_ meanwhile
  std::uint64_t workerWakeUps_ = 0;

  std::thread worker_;  // Last: starts once everything above exists.
};

}  // namespace net

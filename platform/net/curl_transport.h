#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/net/transport.h"

namespace net {

// Real HTTP through libcurl: one worker thread drives every request on one curl multi handle,
// so any number of requests run at once without a thread each. Completions run on the worker.
//
// A request times out after Request::timeout seconds without progress (no byte sent or
// received, connecting included), as the platform's idle time-out does, not after a fixed
// total. Failures map to kErrorTimedOut or kErrorCannotConnect with curl's reason. No cookies
// are kept and redirects are not followed.
//
// The destructor stops and joins the worker. Requests still running then are abandoned: their
// completions are destroyed without being called, since the process or test is ending.
class CurlTransport final : public Transport {
 public:
  CurlTransport();
  ~CurlTransport() override;

  void send(Request request, Done done) override;

 private:
  struct Transfer;

  void run();
  void start(std::unique_ptr<Transfer> transfer);
  void finish(void* easy, int curlCode);
  void expireIdle();
  long millisecondsToWait() const;

  // Shared with send() and the destructor.
  std::mutex mutex_;
  std::deque<std::unique_ptr<Transfer>> incoming_;
  bool stopping_ = false;

  // The worker's own.
  void* multi_ = nullptr;                              // CURLM, kept out of this header.
  std::map<void*, std::unique_ptr<Transfer>> active_;  // By CURL easy handle.

  std::thread worker_;  // Last: starts once everything above exists.
};

}  // namespace net

#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/net/transport.h"

namespace testkit {

// Carries requests through another transport (real HTTP, say) and counts those still on their
// way, so that a test can pump until every answer has reached the main loop:
//
//   auto transport = std::make_shared<testkit::CountingTransport>(std::make_shared<net::CurlTransport>());
//   net::Transport::install(transport);
//   h.pumpUntil([&] { return transport->inFlight() == 0; }, 5);
//
// A request counts until its completion has been handed on (HttpClient posts it to the main
// loop then). Tests talk only to peers on this machine: a request for any host other than a
// loopback address fails at once as cannot-connect, without a name lookup (a screen given a
// made-up picture address must not wait on the outside world). Thread-safe.
class CountingTransport final : public net::Transport {
 public:
  explicit CountingTransport(std::shared_ptr<net::Transport> inner) : inner_(std::move(inner)) {}

  void send(net::Request request, Done done) override;
  int inFlight() const { return *inFlight_; }

  // While set, a request sent has its time-out on the main loop's clock: unanswered once the
  // clock has passed it, it fails then with kErrorTimedOut (the transport's own time-out runs on
  // real time), and its server's late answer is dropped. A test moves the clock past a time-out
  // instead of waiting it out. Off by default: a test that moves the clock far keeps its requests.
  void timeOutOnTheClock(bool on) { *timeOutOnTheClock_ = on; }

  // "localhost", 127.x.x.x or [::1], by the address's host.
  static bool isLoopbackUrl(const std::string& url);

 private:
  std::shared_ptr<net::Transport> inner_;
  // Shared with the completions, which may outlive the transport.
  std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> timeOutOnTheClock_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace testkit

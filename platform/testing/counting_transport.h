#pragma once

#include <atomic>
#include <memory>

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
// loop then). Thread-safe.
class CountingTransport final : public net::Transport {
 public:
  explicit CountingTransport(std::shared_ptr<net::Transport> inner) : inner_(std::move(inner)) {}

  void send(net::Request request, Done done) override;
  int inFlight() const { return *inFlight_; }

 private:
  std::shared_ptr<net::Transport> inner_;
  // Shared with the completions, which may outlive the transport.
  std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace testkit

#include "platform/testing/counting_transport.h"

#include <utility>

namespace testkit {

void CountingTransport::send(net::Request request, Done done) {
  ++*inFlight_;
  inner_->send(std::move(request), [done = std::move(done), inFlight = inFlight_](net::Response response) {
    if (done) done(std::move(response));
    --*inFlight;
  });
}

}  // namespace testkit

#include "platform/testing/counting_transport.h"

#include <mutex>
#include <utility>

#include "platform/base/run_loop.h"
#include "platform/net/http_error.h"

namespace testkit {

bool CountingTransport::isLoopbackUrl(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  std::string host = url.substr(scheme + 3, url.find_first_of("/?#", scheme + 3) - (scheme + 3));
  if (const auto user = host.rfind('@'); user != std::string::npos) host.erase(0, user + 1);
  if (host.starts_with("[::1]")) return true;
  host = host.substr(0, host.find(':'));
  const bool numeric = host.find_first_not_of("0123456789.") == std::string::npos;
  return host == "localhost" || (numeric && host.starts_with("127."));
}

void CountingTransport::send(net::Request request, Done done) {
  if (!isLoopbackUrl(request.url)) {
    net::Response refused;
    refused.error = net::Error::cannotConnect("tests reach loopback hosts only");
    if (done) done(std::move(refused));
    return;
  }
  ++*inFlight_;
  // The answer and the clock's time-out race: the first one ends the request.
  struct Ending {
    std::mutex lock;
    Done done;
    std::shared_ptr<std::atomic<int>> inFlight;
    bool ended = false;

    void end(net::Response response) {
      {
        std::lock_guard guard(lock);
        if (ended) return;
        ended = true;
      }
      if (done) done(std::move(response));
      done = nullptr;
      --*inFlight;
    }
  };
  auto ending = std::make_shared<Ending>();
  ending->done = std::move(done);
  ending->inFlight = inFlight_;
  if (*timeOutOnTheClock_) {
    foundation::RunLoop::main().postAfter(request.timeout, [ending] {
      net::Response timedOut;
      timedOut.error = net::Error::timedOut();
      ending->end(std::move(timedOut));
    });
  }
  inner_->send(std::move(request), [ending](net::Response response) { ending->end(std::move(response)); });
}

}  // namespace testkit

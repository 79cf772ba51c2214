#include "platform/testing/counting_transport.h"

#include <utility>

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
  inner_->send(std::move(request), [done = std::move(done), inFlight = inFlight_](net::Response response) {
    if (done) done(std::move(response));
    --*inFlight;
  });
}

}  // namespace testkit

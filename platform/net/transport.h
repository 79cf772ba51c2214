#pragma once

#include <functional>
#include <memory>

#include "platform/net/http_message.h"

namespace net {

// Carries requests to a server and back. HttpClient builds the request; a transport only moves
// bytes and reports status, header fields and body, or an error (time-out, no connection).
// send() may be called from any thread; `done` runs exactly once, on whatever thread the
// transport finishes on (HttpClient hops to the main loop itself).
class Transport {
 public:
  using Done = std::function<void(Response)>;

  Transport() = default;
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;
  virtual ~Transport() = default;

  virtual void send(Request request, Done done) = 0;

  // The transport of every HttpClient not given one: a CurlTransport, unless a test installed
  // another. Both last until foundation::resetShared().
  static std::shared_ptr<Transport> shared();
  static void install(std::shared_ptr<Transport> transport);
};

}  // namespace net

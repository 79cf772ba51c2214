#include "platform/net/transport.h"

#include "platform/foundation/shared.h"
#include "platform/net/curl_transport.h"

namespace net {

std::shared_ptr<Transport> Transport::shared() {
  return foundation::Shared<Transport>::instance([] { return std::make_shared<CurlTransport>(); });
}

void Transport::install(std::shared_ptr<Transport> transport) {
  foundation::Shared<Transport>::reset(std::move(transport));
}

}  // namespace net

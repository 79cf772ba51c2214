#include "platform/net/http_error.h"

#include "platform/foundation/format.h"

namespace net {

Error Error::timedOut() { return {kErrorTimedOut, "The request timed out."}; }

Error Error::unsupportedURL(std::string_view url) {
  return {kErrorUnsupportedURL, foundation::format("Unsupported URL \"%@\".", std::string(url))};
}

Error Error::cannotConnect(std::string_view detail) {
  std::string description = "Could not connect to the server.";
  if (!detail.empty()) description.append(" ").append(detail);
  return {kErrorCannotConnect, std::move(description)};
}

Error Error::badStatus(int status) {
  return {kErrorBadStatus, foundation::format("Request failed: status %d.", status)};
}

Error Error::unacceptableContentType(std::string_view contentType) {
  return {kErrorUnacceptableContentType,
          foundation::format("Request failed: unacceptable content type \"%@\".", std::string(contentType))};
}

Error Error::notJson() { return {kErrorNotJson, "The data is not a JSON object or array."}; }

Error Error::fileDoesNotExist() { return {kErrorFileDoesNotExist, "The file to send does not exist."}; }

}  // namespace net

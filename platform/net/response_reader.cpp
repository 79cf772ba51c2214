#include "platform/net/response_reader.h"

#include "platform/foundation/json.h"

namespace net {
namespace {

constexpr std::string_view kTextPlain = "text/plain";

bool acceptsContentType(ResponseReader reader, const Response& response) {
  if (reader == ResponseReader::Raw) return true;
  const std::string type = response.headers.mimeType();
  if (type.empty() && response.body.empty()) return true;
  return type == kTextPlain;
}

}  // namespace

void readResponse(ResponseReader reader, Response& response) {
  if (response.error) return;
  if (!acceptsContentType(reader, response)) {
    response.error = Error::unacceptableContentType(response.headers.mimeType());
  }
  if (response.status < 200 || response.status > 299) response.error = Error::badStatus(response.status);
  if (response.error || reader != ResponseReader::JsonTextPlain) return;

  auto parsed = foundation::json::parse(response.body);
  if (!parsed || !(parsed->is_object() || parsed->is_array())) {
    response.error = Error::notJson();
    return;
  }
  response.json = std::move(*parsed);
}

}  // namespace net

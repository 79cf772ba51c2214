#pragma once

#include "platform/net/http_message.h"

namespace net {

// How a client judges and reads what came back.
enum class ResponseReader {
  Raw,            // Any content type; the body as bytes.
  RawTextPlain,   // Only "text/plain"; the body as bytes.
  JsonTextPlain,  // Only "text/plain"; the body parsed as JSON into Response::json.
};

// Turns what a transport delivered into what the caller sees. A transport error stays as it
// is. Otherwise, in this order: a content type the reader does not accept fails with
// kErrorUnacceptableContentType (an empty body without a content type passes); a status
// outside 200...299 fails with kErrorBadStatus, which wins over the content type; a JSON reader
// then needs a JSON object or array, else kErrorNotJson.
void readResponse(ResponseReader reader, Response& response);

}  // namespace net

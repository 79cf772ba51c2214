#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/net/http_error.h"
#include "platform/net/http_headers.h"

namespace net {

// Form fields in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// One file of a multipart upload.
struct FilePart {
  std::string name;         // The form field's name.
  std::string fileName;     // As the server is told it.
  std::string contentType;  // "image/jpeg", "audio/mpeg", ...
  std::string data;
};

// One request as it goes to a transport: method, address, header fields and the encoded body.
// `fields` and `files` repeat what the body encodes, so that recording transports and test
// servers can read the form without decoding it again.
struct Request {
  std::string method;  // "GET" or "POST".
  std::string url;
  Headers headers;
  std::string body;
  double timeout = 60;  // Seconds without any progress before the request fails.
  FormFields fields;
  std::vector<FilePart> files;
};

// What came back: the status, header fields and body that arrived (status 0 when nothing did),
// and the error when the request failed. A failed request may still carry the response that
// was refused, e.g. the body of a 500.
struct Response {
  int status = 0;
  Headers headers;
  std::string body;
  foundation::Value json;  // The parsed body, for JSON readers.
  std::optional<Error> error;

  bool ok() const { return !error.has_value(); }
};

}  // namespace net

// Responses of the file server as the file client reads them: status line, headers, body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "servicecore/source/http/http_C.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  HttpResponse response;
  if (response.Parse(reinterpret_cast<const char*>(data), size) != 0) return 0;
  // The body read must lie inside the text given.
  const char* body = response.GetContentData();
  if (body && std::strlen(body) > size) std::abort();
  (void)HttpResponse::ReasonPhrase(response.GetStatusCode());
  return 0;
}

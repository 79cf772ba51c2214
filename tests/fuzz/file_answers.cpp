// The file server's answers as the file client reads them: download heads and JSON answers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "servicecore/source/http/FileClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the reader and its options; the rest is the answer.
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode & 1) {
    uint32_t offset = 0;
    const int result = FileClient::parseJsonAnswer(text, -1, (mode & 2) ? &offset : nullptr);
    (void)result;
    return 0;
  }
  FileClient::BodyReading reading;
  (void)FileClient::parseDownloadHead(text, (mode & 4) ? 1024 : 10240, (mode & 2) != 0, reading);
  // What a head says of its body is a length the client can take, or -1.
  if (reading.bodyLength < -1 || reading.bodyLength > UINT32_MAX || reading.start < -1) std::abort();
  return 0;
}

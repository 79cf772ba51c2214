// The server-address file, as downloaded from the address server and read into the core's table.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_files.h"

namespace {

// A core without call layer or file client: reading the file needs only its address table.
QVCore& addressCore() {
  static QVCore* core = new QVCore(QVCoreServices{});
  return *core;
}

std::string addressFilePath() {
  const char* directory = std::getenv("TMPDIR");
  return std::string(directory && *directory ? directory : "/tmp") + "/fuzz_server_address." +
         std::to_string(getpid()) + ".xml";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = addressFilePath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  uint32_t version = 0;
  (void)qvcore_read_serverxml(&addressCore(), path.c_str(), &version);
  std::remove(path.c_str());
  return 0;
}

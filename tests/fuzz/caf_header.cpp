// Recordings read back for conversion: the chunk list of a CAF file, wherever its chunks lie.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/media/caf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto layout = media::caf::parse(bytes, size);
  if (layout && (layout->dataOffset > size || layout->dataBytes > size - layout->dataOffset)) __builtin_trap();
  return 0;
}

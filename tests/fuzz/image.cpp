// Image bytes from the bundle, caches and downloads: sniffed and decoded, then written again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ui/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)ui::ImageCodec::sniff(bytes);
  const auto bitmap = ui::ImageCodec::decode(bytes);
  if (bitmap) (void)ui::ImageCodec::encodePng(*bitmap);
  return 0;
}

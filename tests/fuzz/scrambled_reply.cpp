// Scrambled replies of the application server, read as its client reads them: unscrambled,
// then parsed as a JSON object.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/shell/AppGeneral.h"
#include "platform/foundation/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto text = AppGeneral::decodingGTM(body);
  if (text) (void)foundation::json::parse(*text);
  return 0;
}

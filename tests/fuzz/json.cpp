// JSON answers of the application server and the communication client: parsed, then copied,
// printed and parsed again as the app does with a reply it keeps.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = foundation::json::parse(text);
  if (!value) return 0;
  const foundation::Value copy = *value;
  const auto again = foundation::json::parse(foundation::json::compact(copy));
  // What the reader took, it takes back printed.
  if (!again) std::abort();
  (void)foundation::json::pretty(copy);
  return 0;
}

// Property lists read from files (user defaults, bundles): read, written back and read again.
// Whatever the reader takes must write a document that reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/foundation/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  const auto value = foundation::plist::read(xml);
  if (!value) return 0;
  const std::string written = foundation::plist::write(*value);
  const auto again = foundation::plist::read(written);
  if (!again || foundation::plist::write(*again) != written) std::abort();
  return 0;
}

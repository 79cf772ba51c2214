// Format texts, which come from localised string tables: any text with one argument of each
// kind behind it must print without reading past the arguments or the text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/date.h"
#include "platform/foundation/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  const foundation::Value value{{"a", 1}, {"b", foundation::Value::array({"x", 2.5})}};
  const std::string text = "中文";
  const std::shared_ptr<foundation::Object> none;
  const foundation::FormatArg args[] = {
      foundation::FormatArg(42),    foundation::FormatArg(-7LL),  foundation::FormatArg(18446744073709551615ULL),
      foundation::FormatArg(2.5),   foundation::FormatArg(text),  foundation::FormatArg("c text"),
      foundation::FormatArg(value), foundation::FormatArg(foundation::Date{1456797600.0}),
      foundation::FormatArg(none),  foundation::FormatArg(nullptr),
  };
  (void)foundation::formatArgs(format, args, std::size(args));
  (void)foundation::formatArgs(format, nullptr, 0);
  return 0;
}

#include "platform/foundation/json.h"

namespace foundation::json {

std::optional<Value> parse(std::string_view text) {
  Value value = Value::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string compact(const Value& value) {
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::string pretty(const Value& value) {
  return value.dump(2, ' ', false, Value::error_handler_t::replace);
}

}  // namespace foundation::json

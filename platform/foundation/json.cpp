#include "platform/foundation/json.h"

#include <string>

namespace foundation::json {
namespace {

// The deepest nesting of arrays and objects in a text, counting brackets outside strings and
// stopping once past limit. Exact for every valid text; an invalid one fails to parse anyway.
int nestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t at = 0; at < text.size() && deepest <= limit; ++at) {
    const char c = text[at];
    if (inString) {
      if (c == '\\') {
        ++at;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::optional<Value> parse(std::string_view text, std::string* error) {
  if (nestingDepth(text, kMaxDepth) > kMaxDepth) {
    if (error) *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return std::nullopt;
  }
  Value value = Value::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    if (error) *error = "not a JSON text";
    return std::nullopt;
  }
  return value;
}

std::string compact(const Value& value) {
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::string pretty(const Value& value) {
  return value.dump(2, ' ', false, Value::error_handler_t::replace);
}

}  // namespace foundation::json

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace foundation::json {

// The value of a JSON text; nothing when the text is not exactly one JSON value.
std::optional<Value> parse(std::string_view text);

// JSON texts of a value, compact or indented by two blanks. Invalid UTF-8 in texts is replaced
// by U+FFFD rather than failing; data and dates have no JSON form and appear as nlohmann's
// binary objects.
std::string compact(const Value& value);
std::string pretty(const Value& value);

}  // namespace foundation::json

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace foundation::json {

// Arrays and objects nested deeper than this are refused: copying, printing and archiving a
// value recurse once per level, and a hostile text of a few kilobytes could otherwise nest deep
// enough to overflow the stack. The limit is the property lists' (plist::kMaxNesting), so that a
// value read here can be kept in user defaults.
inline constexpr int kMaxDepth = 97;

// The value of a JSON text; nothing when the text is not exactly one JSON value or nests deeper
// than kMaxDepth. The reason, when asked for, goes to *error.
std::optional<Value> parse(std::string_view text, std::string* error = nullptr);

// JSON texts of a value, compact or indented by two blanks. Invalid UTF-8 in texts is replaced
// by U+FFFD rather than failing; data and dates have no JSON form and appear as nlohmann's
// binary objects.
std::string compact(const Value& value);
std::string pretty(const Value& value);

}  // namespace foundation::json

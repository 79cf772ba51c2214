#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace foundation::plist {

// Arrays and dictionaries nest at most this deep in a property list: the reader (tinyxml2) takes
// no deeper documents. JSON texts are held to the same (json::kMaxDepth), so that what a server
// sends can be kept in user defaults.
inline constexpr int kMaxNesting = 97;

// How deep arrays and dictionaries nest in value: 0 for anything else, 1 for an empty array.
// Counting stops past limit (the result is then limit + 1).
int nestingDepth(const Value& value, int limit = kMaxNesting);

// XML property lists: dict (in document order), array, string, integer (exact 64-bit), real,
// true, false, date (UTC, "2016-03-01T02:00:00Z", with a fraction when it has one) and data
// (Base64). Nothing when the text is not such a document or holds anything else.
std::optional<Value> read(std::string_view xml);

// Null members of dictionaries and arrays have no plist form and are left out, as are dates
// outside the years 0000 to 9999 and arrays or dictionaries nested deeper than the reader takes
// (kMaxNesting, 97 levels; logged): the document always reads back. A null root gives an empty
// document, which reads back as null.
std::string write(const Value& value);

}  // namespace foundation::plist

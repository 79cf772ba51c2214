#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace foundation::plist {

// XML property lists: dict (in document order), array, string, integer (exact 64-bit), real,
// true, false, date (UTC, "2016-03-01T02:00:00Z", with a fraction when it has one) and data
// (Base64). Nothing when the text is not such a document or holds anything else.
std::optional<Value> read(std::string_view xml);

// Null members of dictionaries and arrays have no plist form and are left out, as are dates
// outside the years 0000 to 9999 and arrays or dictionaries nested deeper than the reader takes
// (97 levels): the document always reads back. A null root gives an empty document, which reads
// back as null.
std::string write(const Value& value);

}  // namespace foundation::plist

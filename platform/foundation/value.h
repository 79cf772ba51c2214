#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.h"

namespace foundation {

// The dynamic value of JSON answers, property lists, user defaults, notifications and archives.
// Dictionaries keep their insertion order, so enumerating one (and every query string built
// from one) is stable. Integers stay exact 64-bit numbers.
//
// Data and dates are binary values: data has no subtype, a date has kDateSubtype and holds its
// seconds since 1970 as a double. Texts are UTF-8.
//
// Reading never throws: use get() rather than operator[] or at(), and the coercions below
// rather than get<T>(). Parse with json::parse.
using Value = nlohmann::ordered_json;

inline constexpr std::uint8_t kDateSubtype = 1;

Value makeData(std::string_view bytes);
Value makeDate(Date date);
bool isData(const Value& value);
bool isDate(const Value& value);
// The bytes of a data value; empty for anything else.
std::string dataValue(const Value& value);
// The date of a date value; nothing for anything else.
std::optional<Date> dateValue(const Value& value);

// The member under key, or null when value is not a dictionary or has no such member.
const Value& get(const Value& value, std::string_view key);

// Coercions, as the platform's number and text objects answer them. Null, dictionaries, arrays,
// data and dates read as 0, false or "". Booleans read as 1 or 0. A text reads by its leading
// number after blanks ("  12.5kg" is 12.5, "3.7" as an integer is 3, "abc" is 0), and integer
// readings of a text saturate. A floating-point number read as an integer loses its fraction
// and saturates; an integer read as a narrower or unsigned integer wraps, as in C.
double doubleValue(const Value& value);
std::int32_t intValue(const Value& value);
std::int64_t longLongValue(const Value& value);
// Negative floating-point numbers and texts read as 0.
std::uint64_t unsignedValue(const Value& value);
// A text is true when, after blanks, it begins with "Y", "y", "T", "t" or a digit 1 to 9.
bool boolValue(const Value& value);
// Texts as they are; numbers in decimal, floating-point ones in their shortest exact form
// ("2.5", "3" for 3.0); booleans "1" or "0"; anything else "".
std::string textOf(const Value& value);

}  // namespace foundation

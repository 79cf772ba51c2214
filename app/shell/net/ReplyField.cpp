/*
 * Turns loosely typed reply values into the fixed types of model fields; readText alone can answer
 * "no value", which readId and textOr replace with a text.
 */
#include "app/shell/net/ReplyField.h"

namespace reply {

using foundation::Value;

ReplyText readText(const Value& value) {
  if (value.is_string() || value.is_number() || value.is_boolean()) return foundation::textOf(value);
  return std::nullopt;
}

std::string readId(const Value& value) { return readText(value).value_or(""); }

double readNumber(const Value& value) { return foundation::doubleValue(value); }

bool readBoolean(const Value& value) { return foundation::boolValue(value); }

std::int64_t readInteger(const Value& value) { return foundation::longLongValue(value); }

std::string textOr(const ReplyText& text, std::string_view fallback) {
  // Empty text counts as missing here, although ReplyText keeps the two apart.
  return text && !text->empty() ? *text : std::string(fallback);
}

}  // namespace reply

#include "platform/foundation/value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace foundation {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipBlanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isBlank(text[start])) ++start;
  return text.substr(start);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [sign] digits [. digits] [e [sign] digits], as much of it as the text begins with.
double leadingDouble(std::string_view text) {
  text = skipBlanks(text);
  std::size_t end = 0;
  bool negative = false;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) negative = text[end++] == '-';
  const std::size_t numberStart = end;
  // Decimal position of the first significant digit, to tell overflow from underflow.
  long scale = 0;
  bool significant = false;
  std::size_t digits = 0;
  for (; end < text.size() && isDigit(text[end]); ++end, ++digits) {
    significant = significant || text[end] != '0';
    if (significant) ++scale;
  }
  if (end < text.size() && text[end] == '.') {
    for (++end; end < text.size() && isDigit(text[end]); ++end, ++digits) {
      significant = significant || text[end] != '0';
      if (!significant) --scale;
    }
  }
  if (digits == 0) return 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t at = end + 1;
    const bool negativeExponent = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (at < text.size() && isDigit(text[at])) {
      long exponent = 0;
      for (; at < text.size() && isDigit(text[at]); ++at) {
        if (exponent < 100000) exponent = exponent * 10 + (text[at] - '0');
      }
      scale += negativeExponent ? -exponent : exponent;
      end = at;
    }
  }
  double magnitude = 0;
  const auto parsed = std::from_chars(text.data() + numberStart, text.data() + end, magnitude);
  if (parsed.ec == std::errc::result_out_of_range) {
    magnitude = scale > 0 ? std::numeric_limits<double>::infinity() : 0;
  }
  return negative ? -magnitude : magnitude;
}

// [sign] digits, saturating at the limits of Int.
template <class Int>
Int leadingInteger(std::string_view text) {
  text = skipBlanks(text);
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (negative && std::is_unsigned_v<Int>) return 0;
  Int result = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    const Int digit = static_cast<Int>(text[at] - '0');
    if (negative) {
      if (result < (std::numeric_limits<Int>::min() + digit) / 10) return std::numeric_limits<Int>::min();
      result = static_cast<Int>(result * 10 - digit);
    } else {
      if (result > (std::numeric_limits<Int>::max() - digit) / 10) return std::numeric_limits<Int>::max();
      result = static_cast<Int>(result * 10 + digit);
    }
  }
  return result;
}

// Truncates toward zero and saturates; NaN reads as 0.
template <class Int>
Int saturatingCast(double number) {
  if (std::isnan(number)) return 0;
  // Both limits are powers of two (or zero), so these comparisons are exact.
  constexpr double kUpper = static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;
  constexpr double kLower = static_cast<double>(std::numeric_limits<Int>::min());
  if (number >= kUpper) return std::numeric_limits<Int>::max();
  if (number <= kLower) return std::numeric_limits<Int>::min();
  return static_cast<Int>(number);
}

template <class Int>
Int integerValue(const Value& value) {
  switch (value.type()) {
    case Value::value_t::number_integer:
      return static_cast<Int>(value.get<std::int64_t>());
    case Value::value_t::number_unsigned:
      return static_cast<Int>(value.get<std::uint64_t>());
    case Value::value_t::number_float:
      return saturatingCast<Int>(value.get<double>());
    case Value::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case Value::value_t::string:
      return leadingInteger<Int>(value.get_ref<const std::string&>());
    default:
      return 0;
  }
}

std::string shortestText(double number) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, number);
  return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

Value makeData(std::string_view bytes) {
  return Value::binary(Value::binary_t::container_type(bytes.begin(), bytes.end()));
}

Value makeDate(Date date) {
  Value::binary_t::container_type bytes(sizeof(double));
  std::memcpy(bytes.data(), &date.secondsSince1970, sizeof(double));
  return Value::binary(std::move(bytes), kDateSubtype);
}

bool isData(const Value& value) { return value.is_binary() && !value.get_binary().has_subtype(); }

bool isDate(const Value& value) {
  if (!value.is_binary()) return false;
  const auto& binary = value.get_binary();
  return binary.has_subtype() && binary.subtype() == kDateSubtype && binary.size() == sizeof(double);
}

std::string dataValue(const Value& value) {
  if (!isData(value)) return {};
  const auto& bytes = value.get_binary();
  return std::string(bytes.begin(), bytes.end());
}

std::optional<Date> dateValue(const Value& value) {
  if (!isDate(value)) return std::nullopt;
  Date date;
  std::memcpy(&date.secondsSince1970, value.get_binary().data(), sizeof(double));
  return date;
}

const Value& get(const Value& value, std::string_view key) {
  static const Value kNull;
  if (!value.is_object()) return kNull;
  const auto it = value.find(key);
  return it == value.end() ? kNull : *it;
}

double doubleValue(const Value& value) {
  switch (value.type()) {
    case Value::value_t::number_integer:
      return static_cast<double>(value.get<std::int64_t>());
    case Value::value_t::number_unsigned:
      return static_cast<double>(value.get<std::uint64_t>());
    case Value::value_t::number_float:
      return value.get<double>();
    case Value::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case Value::value_t::string:
      return leadingDouble(value.get_ref<const std::string&>());
    default:
      return 0;
  }
}

std::int32_t intValue(const Value& value) { return integerValue<std::int32_t>(value); }

std::int64_t longLongValue(const Value& value) { return integerValue<std::int64_t>(value); }

std::uint64_t unsignedValue(const Value& value) { return integerValue<std::uint64_t>(value); }

bool boolValue(const Value& value) {
  switch (value.type()) {
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case Value::value_t::number_float:
      return value.get<double>() != 0;
    case Value::value_t::boolean:
      return value.get<bool>();
    case Value::value_t::string: {
      const std::string_view text = skipBlanks(value.get_ref<const std::string&>());
      if (text.empty()) return false;
      const char first = text.front();
      return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
    }
    default:
      return false;
  }
}

std::string textOf(const Value& value) {
  switch (value.type()) {
    case Value::value_t::string:
      return value.get<std::string>();
    case Value::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case Value::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case Value::value_t::number_float:
      return shortestText(value.get<double>());
    case Value::value_t::boolean:
      return value.get<bool>() ? "1" : "0";
    default:
      return {};
  }
}

}  // namespace foundation

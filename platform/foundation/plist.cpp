#include "platform/foundation/plist.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/foundation/base64.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"

namespace foundation::plist {
namespace {

using tinyxml2::XMLElement;

// What tinyxml2 takes for white space (isspace of the C locale): a text of these alone reads
// back as nothing.
bool isBlankText(std::string_view text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

// 0000-01-01 and 10000-01-01 00:00 UTC: the years a date element's four digits can hold.
constexpr double kEarliestDate = -62167219200.0;
constexpr double kDateLimit = 253402300800.0;

// Whole seconds as plists write them, and a fraction (to the nanosecond) only when there is one.
// Nothing for a date outside the four-digit years (NaN and infinities included), which would
// write a date element that no reader takes, and so lose the whole document.
std::optional<std::string> dateText(double secondsSince1970) {
  if (!(secondsSince1970 >= kEarliestDate && secondsSince1970 < kDateLimit)) return std::nullopt;
  double whole = std::floor(secondsSince1970);
  long long nanoseconds = std::llround((secondsSince1970 - whole) * 1e9);
  if (nanoseconds >= 1000000000) whole += 1, nanoseconds = 0;
  if (whole >= kDateLimit) return std::nullopt;
  const std::time_t seconds = static_cast<std::time_t>(whole);
  std::tm parts{};
  if (!gmtime_r(&seconds, &parts)) return std::nullopt;
  // strftime's %Y drops leading zeros (year 999 is "999"), which no reader takes back.
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  std::string result = text;
  if (nanoseconds > 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, ".%09lld", nanoseconds);
    result += digits;
    while (result.back() == '0') result.pop_back();
  }
  return result + "Z";
}

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Only what dateText() writes, so every date read writes back the same: digits alone (no sign,
// which would let a negative year in), fields within their ranges (timegm
// would quietly roll month 13 or minute 75 over).
std::optional<double> parseDate(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS[.fraction]Z
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  auto number = [&](std::size_t at, std::size_t width, int& out) {
    if (at + width > text.size() || !allDigits(text.substr(at, width))) return false;
    const auto parsed = std::from_chars(text.data() + at, text.data() + at + width, out);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + at + width;
  };
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text.back() != 'Z' || !number(0, 4, year) || !number(5, 2, month) ||
      !number(8, 2, day) || !number(11, 2, hour) || !number(14, 2, minute) || !number(17, 2, second)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  double fraction = 0;
  const std::string_view rest = text.substr(19, text.size() - 20);
  if (!rest.empty()) {
    if (rest.size() < 2 || rest[0] != '.' || !allDigits(rest.substr(1))) return std::nullopt;
    const auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), fraction);
    if (parsed.ec != std::errc() || parsed.ptr != rest.data() + rest.size()) return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  return static_cast<double>(timegm(&parts)) + fraction;
}

template <class Number>
std::optional<Number> parseNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Number number{};
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return std::nullopt;
  return number;
}

std::optional<Value> readElement(const XMLElement& element) {
  const std::string_view name = element.Name();
  const char* rawText = element.GetText();
  const std::string_view text = rawText ? rawText : "";
  if (name == "string") return Value(std::string(text));
  if (name == "true") return Value(true);
  if (name == "false") return Value(false);
  if (name == "integer") {
    if (auto number = parseNumber<std::int64_t>(text)) return Value(*number);
    if (auto number = parseNumber<std::uint64_t>(text)) return Value(*number);
    return std::nullopt;
  }
  if (name == "real") {
    if (auto number = parseNumber<double>(text)) return Value(*number);
    return std::nullopt;
  }
  if (name == "date") {
    if (auto seconds = parseDate(text)) return makeDate(Date{*seconds});
    return std::nullopt;
  }
  if (name == "data") {
    if (auto bytes = base64::decode(text, base64::Lenient)) return makeData(*bytes);
    return std::nullopt;
  }
  if (name == "array") {
    Value array = Value::array();
    for (const XMLElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
      auto item = readElement(*child);
      if (!item) return std::nullopt;
      array.push_back(std::move(*item));
    }
    return array;
  }
  if (name == "dict") {
    Value dict = Value::object();
    for (const XMLElement* key = element.FirstChildElement(); key; key = key->NextSiblingElement()) {
      const XMLElement* item = key->NextSiblingElement();
      if (std::string_view(key->Name()) != "key" || !item) return std::nullopt;
      auto value = readElement(*item);
      if (!value) return std::nullopt;
      dict[key->GetText() ? key->GetText() : ""] = std::move(*value);
      key = item;
    }
    return dict;
  }
  return std::nullopt;
}

// tinyxml2 escapes markup characters but writes a carriage return as it is, which every XML
// reader turns into a line feed; and a text of blanks alone reads back as nothing. Both need a
// character reference, which the printer's protected Write lets us put out unescaped.
class Printer : public tinyxml2::XMLPrinter {
 public:
  Printer() : XMLPrinter(nullptr, false) {}

  void pushExactText(const std::string& text) {
    PushText("");  // Closes the start tag.
    std::size_t at = 0;
    if (!text.empty() && isBlankText(text)) {
      writeReference(text[0]);
      at = 1;
    }
    while (at < text.size()) {
      const std::size_t cr = text.find('\r', at);
      const std::string part = text.substr(at, cr == std::string::npos ? std::string::npos : cr - at);
      if (!part.empty()) PushText(part.c_str());
      if (cr == std::string::npos) break;
      writeReference('\r');
      at = cr + 1;
    }
  }

 private:
  void writeReference(char c) {
    char reference[16];
    std::snprintf(reference, sizeof reference, "&#%d;", static_cast<int>(static_cast<unsigned char>(c)));
    Write(reference);
  }
};

void writeText(Printer& printer, const char* element, const std::string& text) {
  printer.OpenElement(element);
  printer.pushExactText(text);
  printer.CloseElement();
}

// The deepest arrays and dictionaries the reader takes back: tinyxml2 refuses documents nested
// TINYXML2_MAX_ELEMENT_DEPTH deep, counting the document and its plist element.
constexpr int kMaxPlistNesting = TINYXML2_MAX_ELEMENT_DEPTH - 3;
static_assert(kMaxNesting == kMaxPlistNesting, "the documented limit is the reader's");
static_assert(json::kMaxDepth == kMaxNesting, "what JSON reads, a property list must write");

// Null has no plist form, nor has a date past what dateText() writes, nor a container deeper than
// the reader takes: all are left out, so that one value never makes the whole document unreadable.
// depth is the nesting the value would be written at, 1 for the root.
bool hasPlistForm(const Value& value, int depth) {
  if (value.is_null()) return false;
  if (value.is_structured() && depth > kMaxNesting) return false;
  const auto date = dateValue(value);
  return !date || dateText(date->secondsSince1970).has_value();
}

void writeElement(Printer& printer, const Value& value, int depth) {
  switch (value.type()) {
    case Value::value_t::object:
      printer.OpenElement("dict");
      for (const auto& [key, item] : value.items()) {
        if (!hasPlistForm(item, depth + 1)) continue;
        writeText(printer, "key", key);
        writeElement(printer, item, depth + 1);
      }
      printer.CloseElement();
      break;
    case Value::value_t::array:
      printer.OpenElement("array");
      for (const auto& item : value) {
        if (hasPlistForm(item, depth + 1)) writeElement(printer, item, depth + 1);
      }
      printer.CloseElement();
      break;
    case Value::value_t::string:
      writeText(printer, "string", value.get_ref<const std::string&>());
      break;
    case Value::value_t::boolean:
      printer.OpenElement(value.get<bool>() ? "true" : "false");
      printer.CloseElement();
      break;
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
      writeText(printer, "integer", textOf(value));
      break;
    case Value::value_t::number_float:
      writeText(printer, "real", textOf(value));
      break;
    case Value::value_t::binary:
      if (auto date = dateValue(value)) {
        if (auto text = dateText(date->secondsSince1970)) writeText(printer, "date", *text);
      } else {
        writeText(printer, "data", base64::encode(dataValue(value)));
      }
      break;
    default:
      break;
  }
}

}  // namespace

std::optional<Value> read(std::string_view xml) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
  const XMLElement* root = document.RootElement();
  if (!root || std::string_view(root->Name()) != "plist") return std::nullopt;
  const XMLElement* top = root->FirstChildElement();
  if (!top) return Value();
  if (top->NextSiblingElement()) return std::nullopt;
  return readElement(*top);
}

int nestingDepth(const Value& value, int limit) {
  if (!value.is_structured()) return 0;
  if (limit <= 0) return 1;
  int deepest = 0;
  for (const auto& item : value) {
    deepest = std::max(deepest, nestingDepth(item, limit - 1));
    if (deepest >= limit) break;
  }
  return deepest + 1;
}

std::string write(const Value& value) {
  if (nestingDepth(value) > kMaxNesting) {
    log("plist: arrays and dictionaries nested deeper than %d levels are left out", kMaxNesting);
  }
  Printer printer;
  printer.PushDeclaration(R"(xml version="1.0" encoding="UTF-8")");
  printer.OpenElement("plist");
  printer.PushAttribute("version", "1.0");
  writeElement(printer, value, 1);
  printer.CloseElement();
  return printer.CStr();
}

}  // namespace foundation::plist

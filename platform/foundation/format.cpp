#include "platform/foundation/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace foundation {
namespace {

constexpr const char* kNullText = "(null)";
// Widths and precisions as the format text can spell them; an argument ("*") beyond that,
// INT_MIN included, is cut to it rather than overflowing or asking for gigabytes of padding.
constexpr int kMaxFieldNumber = 100000;

// Appends printf(directive, value) for one already-typed value.
template <class T>
void appendPrintf(std::string& out, const std::string& directive, T value) {
  char small[64];
  const int length = std::snprintf(small, sizeof small, directive.c_str(), value);
  if (length < 0) return;
  if (static_cast<std::size_t>(length) < sizeof small) {
    out.append(small, static_cast<std::size_t>(length));
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(length) + 1);
  std::snprintf(out.data() + start, static_cast<std::size_t>(length) + 1, directive.c_str(), value);
  out.resize(start + static_cast<std::size_t>(length));
}

std::string dataDescription(const Value& value) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto& bytes = value.get_binary();
  std::string text = "<";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 4 == 0) text += ' ';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0xf];
  }
  text += '>';
  return text;
}

std::string dateDescription(double secondsSince1970) {
  // Converting a double past time_t's range (NaN too) is undefined; years this far out have no
  // calendar form anyway.
  if (!(std::fabs(secondsSince1970) < 1e17)) return kNullText;
  const std::time_t seconds = static_cast<std::time_t>(std::floor(secondsSince1970));
  std::tm parts{};
  if (!gmtime_r(&seconds, &parts)) return kNullText;
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return text;
}

std::string valueDescription(const Value& value) {
  if (value.is_null()) return kNullText;
  if (isDate(value)) return dateDescription(dateValue(value)->secondsSince1970);
  if (value.is_binary()) return dataDescription(value);
  if (value.is_structured()) return value.dump(-1, ' ', false, Value::error_handler_t::replace);
  return textOf(value);
}

// What "%@" (and "%s") prints for an argument.
std::string describe(const FormatArg* arg) {
  if (!arg) return kNullText;
  switch (arg->kind()) {
    case FormatArg::Kind::Null:
      return kNullText;
    case FormatArg::Kind::Signed:
      return std::to_string(arg->signedNumber());
    case FormatArg::Kind::Unsigned:
      return std::to_string(arg->unsignedNumber());
    case FormatArg::Kind::Double:
      return textOf(Value(arg->doubleNumber()));
    case FormatArg::Kind::Text:
      return std::string(arg->text());
    case FormatArg::Kind::Value:
      return valueDescription(arg->value());
    case FormatArg::Kind::Date:
      return dateDescription(arg->doubleNumber());
    case FormatArg::Kind::Object:
      return arg->object().description();
    case FormatArg::Kind::Pointer: {
      std::string text;
      appendPrintf(text, std::string("%p"), arg->pointer());
      return text;
    }
  }
  return kNullText;
}

std::int64_t signedOf(const FormatArg* arg) {
  if (!arg) return 0;
  switch (arg->kind()) {
    case FormatArg::Kind::Signed:
      return arg->signedNumber();
    case FormatArg::Kind::Unsigned:
      return static_cast<std::int64_t>(arg->unsignedNumber());
    case FormatArg::Kind::Double:
      return longLongValue(Value(arg->doubleNumber()));
    case FormatArg::Kind::Value:
      return arg->value().is_number_unsigned() ? static_cast<std::int64_t>(unsignedValue(arg->value()))
                                               : longLongValue(arg->value());
    default:
      return 0;
  }
}

double doubleOf(const FormatArg* arg) {
  if (!arg) return 0;
  switch (arg->kind()) {
    case FormatArg::Kind::Signed:
      return static_cast<double>(arg->signedNumber());
    case FormatArg::Kind::Unsigned:
      return static_cast<double>(arg->unsignedNumber());
    case FormatArg::Kind::Double:
    case FormatArg::Kind::Date:
      return arg->doubleNumber();
    case FormatArg::Kind::Value:
      return doubleValue(arg->value());
    default:
      return 0;
  }
}

// Cuts to `precision` characters (never inside a UTF-8 sequence) and pads to `width`
// characters, as "%-10.3s" does for ASCII.
std::string fitText(std::string text, bool leftAlign, int width, int precision) {
  auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  if (precision >= 0) {
    std::size_t end = 0;
    for (int kept = 0; end < text.size() && kept < precision; ++kept) {
      ++end;
      while (end < text.size() && isContinuation(text[end])) ++end;
    }
    text.resize(end);
  }
  int characters = 0;
  for (char c : text) characters += isContinuation(c) ? 0 : 1;
  if (width > characters) {
    const std::string padding(static_cast<std::size_t>(width - characters), ' ');
    text = leftAlign ? text + padding : padding + text;
  }
  return text;
}

struct Directive {
  std::string flags;
  int width = -1;
  int precision = -1;
  int integerBits = 32;  // From the length modifier: hh 8, h 16, none 32, l ll q z j t 64.
  char conversion = 0;
};

}  // namespace

std::string formatArgs(std::string_view format, const FormatArg* args, std::size_t count) {
  std::string out;
  out.reserve(format.size() + 16 * count);
  std::size_t next = 0;
  auto take = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };
  auto takeFieldNumber = [&] {
    const std::int64_t number = signedOf(take());
    return static_cast<int>(std::clamp<std::int64_t>(number, -kMaxFieldNumber, kMaxFieldNumber));
  };
  auto readNumber = [&](std::size_t& at) {
    int number = 0;
    while (at < format.size() && format[at] >= '0' && format[at] <= '9') {
      if (number < kMaxFieldNumber) number = number * 10 + (format[at] - '0');
      ++at;
    }
    return number;
  };

  std::size_t at = 0;
  while (at < format.size()) {
    const std::size_t percent = format.find('%', at);
    if (percent == std::string_view::npos) {
      out.append(format.substr(at));
      break;
    }
    out.append(format.substr(at, percent - at));
    std::size_t cursor = percent + 1;
    Directive directive;
    while (cursor < format.size() && std::string_view("-+ #0'").find(format[cursor]) != std::string_view::npos) {
      directive.flags += format[cursor++];
    }
    if (cursor < format.size() && format[cursor] == '*') {
      ++cursor;
      directive.width = takeFieldNumber();
      if (directive.width < 0) directive.flags += '-', directive.width = -directive.width;
    } else if (cursor < format.size() && format[cursor] >= '0' && format[cursor] <= '9') {
      directive.width = readNumber(cursor);
    }
    if (cursor < format.size() && format[cursor] == '.') {
      ++cursor;
      if (cursor < format.size() && format[cursor] == '*') {
        ++cursor;
        directive.precision = takeFieldNumber();
      } else {
        directive.precision = readNumber(cursor);
      }
    }
    while (cursor < format.size() && std::string_view("hlqLzjt").find(format[cursor]) != std::string_view::npos) {
      const char modifier = format[cursor++];
      if (modifier == 'h') directive.integerBits = directive.integerBits == 16 ? 8 : 16;
      else if (modifier != 'L') directive.integerBits = 64;
    }
    if (cursor >= format.size()) {
      out.append(format.substr(percent));  // A cut-off specifier prints as written.
      break;
    }
    directive.conversion = format[cursor++];
    at = cursor;

    std::string printfDirective = "%" + directive.flags;
    if (directive.width >= 0) printfDirective += std::to_string(directive.width);
    if (directive.precision >= 0) printfDirective += "." + std::to_string(directive.precision);
    const bool leftAlign = directive.flags.find('-') != std::string::npos;

    switch (directive.conversion) {
      case '%':
        out += '%';
        break;
      case 'd':
      case 'i': {
        const std::int64_t value = signedOf(take());
        const long long narrowed = directive.integerBits == 8    ? static_cast<std::int8_t>(value)
                                   : directive.integerBits == 16 ? static_cast<std::int16_t>(value)
                                   : directive.integerBits == 32 ? static_cast<std::int32_t>(value)
                                                            : value;
        appendPrintf(out, printfDirective + "lld", narrowed);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        const auto value = static_cast<std::uint64_t>(signedOf(take()));
        const unsigned long long narrowed = directive.integerBits == 8    ? static_cast<std::uint8_t>(value)
                                            : directive.integerBits == 16 ? static_cast<std::uint16_t>(value)
                                            : directive.integerBits == 32 ? static_cast<std::uint32_t>(value)
                                                                     : value;
        appendPrintf(out, printfDirective + "ll" + directive.conversion, narrowed);
        break;
      }
      case 'c':
        appendPrintf(out, printfDirective + "c", static_cast<int>(static_cast<unsigned char>(signedOf(take()))));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        appendPrintf(out, printfDirective + directive.conversion, doubleOf(take()));
        break;
      case 's':
      case '@':
        out += fitText(describe(take()), leftAlign, directive.width, directive.precision);
        break;
      case 'p': {
        const FormatArg* arg = take();
        const void* pointer = !arg                                   ? nullptr
                              : arg->kind() == FormatArg::Kind::Text ? arg->text().data()
                                                                     : arg->pointer();
        if (pointer) {
          appendPrintf(out, printfDirective + "p", pointer);
        } else {
          out += fitText("0x0", leftAlign, directive.width, -1);
        }
        break;
      }
      case 'n':
        take();  // Writing through an argument is never wanted.
        break;
      default:
        out.append(format.substr(percent, cursor - percent));
        break;
    }
  }
  return out;
}

}  // namespace foundation

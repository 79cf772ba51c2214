#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/date.h"
#include "platform/base/log.h"
#include "platform/base/object.h"
#include "platform/foundation/value.h"

namespace foundation {

// One argument of format(), typed when it is taken rather than trusted from the format text,
// so a mismatched specifier prints a converted value instead of reading the wrong thing.
// Texts, values and objects are referred to, not copied: a FormatArg lives only for its call.
class FormatArg {
 public:
  enum class Kind { Null, Signed, Unsigned, Double, Text, Value, Date, Object, Pointer };

  template <class T>
  explicit FormatArg(const T& argument);

  Kind kind() const { return kind_; }
  std::int64_t signedNumber() const { return signed_; }
  std::uint64_t unsignedNumber() const { return unsigned_; }
  double doubleNumber() const { return double_; }
  std::string_view text() const { return text_; }
  const foundation::Value& value() const { return *static_cast<const foundation::Value*>(pointer_); }
  const foundation::Object& object() const { return *static_cast<const foundation::Object*>(pointer_); }
  const void* pointer() const { return pointer_; }

 private:
  template <class T>
  struct IsSharedPtr : std::false_type {};
  template <class T>
  struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Element = T;
  };

  void setObject(const foundation::Object* object) {
    kind_ = object ? Kind::Object : Kind::Null;
    pointer_ = object;
  }

  Kind kind_ = Kind::Null;
  std::int64_t signed_ = 0;
  std::uint64_t unsigned_ = 0;
  double double_ = 0;
  std::string_view text_;
  const void* pointer_ = nullptr;
};

// printf-style formatting with the platform's extra specifier "%@", which prints any argument
// as its description: a text as itself, a Value as textOf() gives it (data as
// "<0a1b2c3d 4e5f>", a date as "2016-03-01 02:00:00 +0000", containers as JSON), an Object as
// description(), and absent things (null pointers, null values, empty optionals) as "(null)".
// The usual flags, width, precision and length modifiers apply; "%n" prints nothing.
std::string formatArgs(std::string_view format, const FormatArg* args, std::size_t count);

template <class... Args>
std::string format(std::string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return formatArgs(format, list.data(), list.size());
}

// One formatted line to the process log (standard error and any test sink).
template <class... Args>
void log(std::string_view format, const Args&... args) {
  logText(foundation::format(format, args...));
}

template <class T>
FormatArg::FormatArg(const T& argument) {
  if constexpr (std::is_same_v<T, std::nullptr_t>) {
    kind_ = Kind::Null;
  } else if constexpr (std::is_same_v<T, bool>) {
    kind_ = Kind::Signed;
    signed_ = argument ? 1 : 0;
  } else if constexpr (std::is_enum_v<T>) {
    kind_ = Kind::Signed;
    signed_ = static_cast<std::int64_t>(argument);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    kind_ = Kind::Signed;
    signed_ = argument;
  } else if constexpr (std::is_integral_v<T>) {
    kind_ = Kind::Unsigned;
    unsigned_ = argument;
  } else if constexpr (std::is_floating_point_v<T>) {
    kind_ = Kind::Double;
    double_ = static_cast<double>(argument);
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    kind_ = argument ? Kind::Text : Kind::Null;
    if (argument) text_ = argument;
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    kind_ = Kind::Text;
    text_ = argument;
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    kind_ = argument ? Kind::Text : Kind::Null;
    if (argument) text_ = *argument;
  } else if constexpr (std::is_same_v<T, foundation::Value>) {
    kind_ = argument.is_null() ? Kind::Null : Kind::Value;
    pointer_ = &argument;
  } else if constexpr (std::is_same_v<T, foundation::Date>) {
    kind_ = Kind::Date;
    double_ = argument.secondsSince1970;
  } else if constexpr (IsSharedPtr<T>::value) {
    static_assert(std::is_base_of_v<foundation::Object, typename IsSharedPtr<T>::Element>,
                  "format() prints shared objects that derive from foundation::Object");
    setObject(argument.get());
  } else if constexpr (std::is_base_of_v<foundation::Object, T>) {
    setObject(&argument);
  } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<foundation::Object, std::remove_cv_t<std::remove_pointer_t<T>>>) {
    setObject(argument);
  } else if constexpr (std::is_pointer_v<T>) {
    kind_ = argument ? Kind::Pointer : Kind::Null;
    pointer_ = static_cast<const void*>(argument);
  } else {
    static_assert(std::is_void_v<T>, "format() cannot print this type");
  }
}

}  // namespace foundation

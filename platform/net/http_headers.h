#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// HTTP header fields in the order they were added or arrived. Names compare without regard to
// case, as HTTP says; a name may occur several times (one "Set-Cookie" per cookie).
class Headers {
 public:
  using Field = std::pair<std::string, std::string>;

  Headers() = default;
  Headers(std::initializer_list<Field> fields);

  // Appends a field, keeping earlier ones of the same name.
  void add(std::string name, std::string value);
  // Replaces every field of that name by this one.
  void set(std::string name, std::string value);
  bool contains(std::string_view name) const;
  // The values of every field of that name joined by ", ", as the platform's header dictionary
  // shows repeated fields; "" when there is none.
  std::string value(std::string_view name) const;
  // The media type of "Content-Type" in lower case, without its parameters:
  // "Text/Plain; charset=utf-8" gives "text/plain".
  std::string mimeType() const;

  const std::vector<Field>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }

 private:
  std::vector<Field> fields_;
};

}  // namespace net

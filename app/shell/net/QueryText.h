#pragma once

#include <string>

#include "platform/foundation/value.h"

// "key=value&" for every entry of a dictionary, in the dictionary's own order, the last "&"
// kept; a value's text is a text as it is and a number in decimal. Anything but a dictionary
// gives "".
//
// Keys and values are joined unescaped, as the application server expects: it splits the
// (unscrambled) text at "&" and "=" itself, so a value holding "&" or "=" reads back as more
// fields there. Such a text is only ever scrambled into a form field or sent as an address;
// nothing builds a file name, a path or SQL from it or from its values.
inline std::string queryText(const foundation::Value& parameters) {
  std::string text;
  if (!parameters.is_object()) return text;
  for (const auto& [key, value] : parameters.items()) {
    text.append(key).append("=").append(foundation::textOf(value)).append("&");
  }
  return text;
}

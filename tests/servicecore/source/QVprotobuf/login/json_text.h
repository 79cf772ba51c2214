#pragma once

#include <cjson/cJSON.h>

#include <string>

// Callback JSON is printed one key a line; tests state it compactly. Whitespace inside strings
// is kept.
inline std::string compact(std::string json) {
  cJSON_Minify(json.data());
  json.resize(std::char_traits<char>::length(json.c_str()));
  return json;
}

#pragma once

#include <cjson/cJSON.h>

#include <optional>
#include <string>

// Callback JSON is printed one key a line; tests state it compactly. Whitespace inside strings
// is kept.
inline std::string compact(std::string json) {
  cJSON_Minify(json.data());
  json.resize(std::char_traits<char>::length(json.c_str()));
  return json;
}

// A callback text that may be absent, compacted, or "nothing".
inline std::string compactOrNothing(const std::optional<std::string>& json) {
  return json ? compact(*json) : "nothing";
}

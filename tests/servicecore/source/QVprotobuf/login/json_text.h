#pragma once

#include <optional>
#include <string>

// Callback JSON is printed one key a line; tests state it compactly. Whitespace inside strings
// is kept. (cJSON_Minify would take the quote after an escaped backslash for an escaped quote.)
inline std::string compact(const std::string& json) {
  std::string out;
  bool inString = false;
  bool escaped = false;
  for (char c : json) {
    if (inString) {
      inString = escaped || c != '"';
      escaped = !escaped && c == '\\';
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      continue;
    } else {
      inString = c == '"';
    }
    out.push_back(c);
  }
  return out;
}

// A callback text that may be absent, compacted, or "nothing".
inline std::string compactOrNothing(const std::optional<std::string>& json) {
  return json ? compact(*json) : "nothing";
}

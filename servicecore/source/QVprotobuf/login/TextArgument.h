#pragma once

#include <string_view>

namespace qvproto {

// The client API hands texts down as C strings; a null or empty one counts as not given.
inline bool given(const char* text) {
  return text != nullptr && *text != '\0';
}

// What a trace line shows in place of a password, token, signature or link id: "***" when there
// is one, "" when there is none, so the trace still tells the two apart.
inline const char* maskedSecret(std::string_view secret) {
  return secret.empty() ? "" : "***";
}

inline const char* maskedSecret(const char* secret) {
  return given(secret) ? "***" : "";
}

}  // namespace qvproto

#pragma once

namespace qvproto {

// The client API hands texts down as C strings; a null or empty one counts as not given.
inline bool given(const char* text) {
  return text != nullptr && *text != '\0';
}

}  // namespace qvproto

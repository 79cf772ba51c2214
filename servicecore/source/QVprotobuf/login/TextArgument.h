#pragma once

#include <algorithm>
#include <cstdint>

namespace qvproto {

// The client API hands texts down as C strings; a null or empty one counts as not given.
inline bool given(const char* text) {
  return text != nullptr && *text != '\0';
}

// A text that the record always carries: empty when not given.
inline const char* orEmpty(const char* text) {
  return text == nullptr ? "" : text;
}

// A list of `count` texts that a request sends one element each: an array, at least one entry,
// and no null among them (a null would be read as a text; refuse rather than guess).
inline bool givenList(const char* const* texts, int32_t count) {
  return texts != nullptr && count >= 1 &&
         std::none_of(texts, texts + count, [](const char* text) { return text == nullptr; });
}

}  // namespace qvproto

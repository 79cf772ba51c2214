#pragma once

#include <string_view>

// The string category containsString. Any thread.
class containsString {
 public:
  // Whether the text holds the other one; an empty one is never found.
  static bool myContainsString(std::string_view text, std::string_view other);
};

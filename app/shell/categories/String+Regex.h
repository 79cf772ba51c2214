#pragma once

#include <string_view>

// Text checks of the string category Regex. Any thread.
class Regex {
 public:
  // "1" and ten more digits, the whole text.
  static bool isMobileNumber(std::string_view text);
};

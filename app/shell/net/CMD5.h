#pragma once

#include <string>
#include <string_view>

// MD5 hex digests of texts; the app sends passwords as md532BitLower of the password. Any
// thread.
class CMD5 {
 public:
  // The RFC 1321 digest of every UTF-8 byte of the text, as 32 hex digits.
  static std::string md532BitLower(std::string_view text);
  static std::string md532BitUpper(std::string_view text);
};

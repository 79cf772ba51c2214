#include "app/shell/net/CMD5.h"

#include <algorithm>

#include "platform/foundation/crypto.h"

// The whole text is digested, a NUL byte included: stopping there would give every text that
// starts the same way the same digest.
std::string CMD5::md532BitLower(std::string_view text) { return foundation::crypto::md5Hex(text); }

std::string CMD5::md532BitUpper(std::string_view text) {
  std::string digest = md532BitLower(text);
  std::transform(digest.begin(), digest.end(), digest.begin(), [](char c) { return c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c; });
  return digest;
}

/*
 * Reads a number in one forward pass: blanks, at most one sign, then digits up to the first other
 * character, clamping instead of overflowing.
 */
#include "servicecore/source/QVprotobuf/call/DecimalText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qvproto {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

int32_t leadingDecimal(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && isBlank(text[at])) {
    ++at;
  }
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    ++at;
  }
  // Counted one past the 32-bit range and no further: enough to tell an overflow.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    // Clamping at each digit keeps the next multiplication by ten well inside 64 bits, however
    // long the text.
    magnitude = std::min(magnitude * 10 + (text[at] - '0'), kLimit);
  }
  // The negative range reaches one further: "-2147483648" keeps its magnitude, while "2147483648"
  // is cut to 2147483647.
  const int64_t value = negative ? -magnitude : std::min(magnitude, kLimit - 1);
  return static_cast<int32_t>(value);
}

}  // namespace qvproto

#pragma once

#include <cstdint>
#include <string_view>

namespace qvproto {

// The decimal number at the start of `text`, after blanks and an optional sign, the way call
// signalling has always read numbers out of texts; 0 when the text starts with anything else.
// A number past the 32-bit range reads as the nearest end of it.
int32_t leadingDecimal(std::string_view text);

}  // namespace qvproto

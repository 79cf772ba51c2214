#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation::base64 {

// RFC 4648 Base64: alphabet "A"-"Z", "a"-"z", "0"-"9", "+", "/", "=" padding, no line breaks.
// Bytes travel in std::string.
std::string encode(std::string_view bytes);

enum Mode {
  Strict,   // Any byte outside the alphabet fails the decoding.
  Lenient,  // Bytes outside the alphabet (line breaks, blanks, stray marks) are skipped.
};

// Nothing when the text is not whole Base64: after skipping (lenient only), its length must be
// a multiple of four with at most two "=", all at the end.
std::optional<std::string> decode(std::string_view text, Mode mode = Strict);

}  // namespace foundation::base64

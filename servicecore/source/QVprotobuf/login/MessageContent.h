#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Message texts travel zlib-compressed once they are longer than 200 bytes, with the plain
// length beside them. These are both directions of that rule.
namespace qvproto {

// What zlib answered, for the core's trace lines; never the text itself.
struct ZlibOutcome {
  int result = 0;                  // zlib's return code
  unsigned long destLength = 0;    // bytes produced
  int sourceLength = 0;            // bytes given
};
using ZlibObserver = std::function<void(const ZlibOutcome&)>;

// Texts longer than this many bytes are sent compressed.
inline constexpr size_t kPlainContentMaxLength = 200;

// compress2 at level 6. Returns the compressed bytes, or nothing when zlib refuses.
std::optional<std::string> compressContent(std::string_view text, ZlibOutcome& outcome);

// The "msgContent" value of a received message: "" without content; the Base64 form of the
// bytes when `plainLength` is 0; else the Base64 form of the inflated text up to its first zero
// byte. When the bytes do not inflate within plainLength + 1 bytes, the Base64 form of the bytes
// as received, and `code` becomes 171142. Memory grows only with what inflating produces, so a
// `plainLength` from the wire reserves nothing by itself.
std::string receivedContentBase64(const std::string* content, uint32_t plainLength, int& code,
                                  const ZlibObserver& observe);

}  // namespace qvproto

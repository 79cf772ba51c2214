#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The MD5 digest (RFC 1321) of one byte string, made at construction; read-only afterwards. The
// core signs its login and the file client's requests with it. Callable from any thread.
class MD5 {
 public:
  // Digests every byte of text, zero bytes included.
  explicit MD5(std::string_view text);

  // The 16 digest bytes as 32 hexadecimal digits, two per byte in digest order.
  std::string hexdigest(bool upperCase) const;
  const std::array<uint8_t, 16>& digest() const { return digest_; }

 private:
  std::array<uint8_t, 16> digest_{};
};

// MD5(text).hexdigest(upperCase). Both signatures of the core ask for upper case.
std::string MD5HexString(std::string_view text, bool upperCase);

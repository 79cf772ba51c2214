#pragma once

#include <optional>
#include <string>
#include <string_view>

// Digests and ciphers on OpenSSL's libcrypto. Bytes travel in std::string (any byte value,
// NUL included). Stateless; callable from any thread.
namespace foundation::crypto {

// MD5 (RFC 1321) of every byte, as 32 lower-case hex digits.
std::string md5Hex(std::string_view bytes);
// The same over the bytes before the first NUL only, for callers whose stored digests were
// made that way; a text without NUL gives md5Hex.
std::string md5HexCString(std::string_view text);

// AES-128 in CBC mode with PKCS#7 padding. The key and the IV are their bytes zero-padded or
// cut to 16. Encryption always adds padding (a whole block when the input fills its last
// one); decryption that meets bad padding, a length that is no multiple of 16 or an empty
// input gives std::nullopt.
std::optional<std::string> aes128CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);
std::optional<std::string> aes128CbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

}  // namespace foundation::crypto

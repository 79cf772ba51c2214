#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace google::protobuf {
class MessageLite;
}

// The core's own 8-byte block cipher for message payloads (the trace calls it "AES_Encrypt_1";
// it is not AES). It is obfuscation, not security: one key is shared by every client and the
// server, and the cipher is a keyed nibble substitution with chaining that anyone holding a
// client can undo. It stays because the server speaks it; nothing secret may rely on it.
//
// Both operations run in 8-byte blocks and start every call from a zero chaining block, so equal
// inputs give equal outputs. They keep their state on the stack: any thread, no allocation.

// The key text whose first 32 bytes key the cipher (the hex digits are taken as ASCII bytes).
inline constexpr std::size_t kContentCipherKeyLength = 32;
inline constexpr std::size_t kContentCipherBlock = 8;

// Enciphers `length` bytes of `in` into `out`, which needs room for `length` rounded up to a
// multiple of 8; a partial last block is taken as padded with zero bytes. A key shorter than 32
// bytes folds only the bytes it has. Returns the bytes written: 8 * ceil(length / 8). `in` and
// `out` may be the same buffer.
uint32_t ContentCipherEncrypt(const uint8_t* in, uint32_t length, uint8_t* out, std::string_view key);
// The inverse, with the same rules.
uint32_t ContentCipherDecrypt(const uint8_t* in, uint32_t length, uint8_t* out, std::string_view key);

// The inner record of an envelope payload the server enciphered: the payload deciphered (its
// sender padded it to whole blocks), then the first `plainLength` bytes decoded into `record`.
// False when that length, which comes from the wire, runs past the blocks, or the record does
// not decode.
bool ContentCipherDecodeRecord(google::protobuf::MessageLite& record, std::string_view payload,
                               uint32_t plainLength, std::string_view key);

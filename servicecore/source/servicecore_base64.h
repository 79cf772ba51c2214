#pragma once

#include <cstdint>

// The core's Base64 (RFC 4648, "=" padding, no line breaks) for binary fields that go into
// callback JSON texts, in the C form the answer handlers use.

// Room for the Base64 text of n bytes and its terminating NUL: (n + 2) / 3 * 4 + 1.
int32_t base64_encode_len(int32_t n);
// Writes the text of the n bytes at in and a NUL into out (base64_encode_len(n) bytes of room);
// returns the bytes written, NUL included. A negative n counts as 0.
int32_t base64_encode(char* out, const unsigned char* in, int32_t n);

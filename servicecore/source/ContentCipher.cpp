#include "servicecore/source/ContentCipher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "servicecore/source/QVprotobuf/login/Envelope.h"

#include "servicecore/source/qverrors.h"
#include "servicecore/source/qvinterface.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr std::size_t kBlock = 8;
using Block = std::array<uint8_t, kBlock>;

// The cipher's constant tables. Every peer must hold the same values: they are part of what the
// server speaks.
// One bit per position of the folded key: which bit of that fold byte enters the round key.
constexpr Block kKeyMask = {0x10, 0x02, 0x80, 0x08, 0x01, 0x40, 0x04, 0x20};
// A nibble substitution that is its own inverse, so deciphering reuses it.
constexpr std::array<uint8_t, 16> kNibble = {9, 14, 5, 12, 11, 2, 15, 8, 7, 0, 13, 4, 3, 10, 1, 6};
// Mixed into every ciphertext block, one byte per position.
constexpr Block kBlockConstant = {0x5A, 0xC3, 0x17, 0xE8, 0x2D, 0x96, 0x71, 0xB4};

constexpr bool nibbleTableIsAnInvolutionWithoutFixedPoint() {
  for (uint8_t x = 0; x < 16; ++x) {
    if (kNibble[kNibble[x]] != x || kNibble[x] == x) return false;
  }
  return true;
}
constexpr bool keyMasksAreEightDistinctBits() {
  uint8_t seen = 0;
  for (uint8_t mask : kKeyMask) {
    if (mask == 0 || (mask & (mask - 1)) != 0 || (seen & mask) != 0) return false;
    seen |= mask;
  }
  return seen == 0xFF;
}
constexpr bool blockConstantIsDistinctAndNonZero() {
  for (std::size_t i = 0; i < kBlock; ++i) {
    if (kBlockConstant[i] == 0) return false;
    for (std::size_t j = i + 1; j < kBlock; ++j) {
      if (kBlockConstant[i] == kBlockConstant[j]) return false;
    }
  }
  return true;
}
static_assert(nibbleTableIsAnInvolutionWithoutFixedPoint());
static_assert(keyMasksAreEightDistinctBits());
static_assert(blockConstantIsDistinctAndNonZero());

// The key text folded onto 8 bytes; each of the eight round-key bytes is the same byte, built
// from the bit of each fold byte that its mask selects.
uint8_t roundKey(std::string_view key) {
  Block fold{};
  const std::size_t used = std::min(key.size(), kContentCipherKeyLength);
  for (std::size_t i = 0; i < used; ++i) fold[i % kBlock] ^= static_cast<uint8_t>(key[i]);
  uint8_t round = 0;
  for (std::size_t i = 0; i < kBlock; ++i) round |= fold[i] & kKeyMask[i];
  return round;
}

// Both nibbles substituted and swapped; applying it twice gives the byte back.
uint8_t substituteSwapped(uint8_t x) {
  return static_cast<uint8_t>(kNibble[x >> 4] | kNibble[x & 0x0f] << 4);
}

uint64_t roundedLength(uint32_t length) { return (uint64_t{length} + kBlock - 1) / kBlock * kBlock; }

Block blockAt(const uint8_t* in, uint32_t length, uint64_t offset) {
  Block block{};
  std::memcpy(block.data(), in + offset, std::min<uint64_t>(kBlock, length - offset));
  return block;
}

}  // namespace

uint32_t ContentCipherEncrypt(const uint8_t* in, uint32_t length, uint8_t* out, std::string_view key) {
  const uint8_t round = roundKey(key);
  Block chain{};
  const uint64_t total = roundedLength(length);
  for (uint64_t offset = 0; offset < total; offset += kBlock) {
    const Block plain = blockAt(in, length, offset);
    for (std::size_t i = 0; i < kBlock; ++i) {
      // The block is read back to front; each ciphertext byte chains into the next block.
      const uint8_t mixed = chain[i] ^ plain[kBlock - 1 - i];
      chain[i] = substituteSwapped(mixed) ^ round ^ kBlockConstant[i];
      out[offset + i] = chain[i];
    }
  }
  return static_cast<uint32_t>(total);
}

uint32_t ContentCipherDecrypt(const uint8_t* in, uint32_t length, uint8_t* out, std::string_view key) {
  const uint8_t round = roundKey(key);
  Block chain{};
  const uint64_t total = roundedLength(length);
  for (uint64_t offset = 0; offset < total; offset += kBlock) {
    const Block cipher = blockAt(in, length, offset);
    for (std::size_t i = 0; i < kBlock; ++i) {
      const uint8_t mixed = substituteSwapped(cipher[i] ^ round ^ kBlockConstant[i]);
      out[offset + kBlock - 1 - i] = mixed ^ chain[i];
      chain[i] = cipher[i];
    }
  }
  return static_cast<uint32_t>(total);
}

int qvcore_encrypt(QVCore*, char* out, int32_t outSize, const char* in, const char* key) {
  if (!out || !in || !key) {
    QV_TRACE("qvcore_encrypt,ERR,((NULL==out)||(NULL==in)||(NULL==key))\n");
    return kErrInvalidParameter;
  }
  const std::size_t n = std::strlen(in);
  // The output holds the input rounded up to whole blocks and a terminator.
  if (int64_t{outSize} < static_cast<int64_t>(n) + 9) {
    QV_TRACE("qvcore_encrypt ERR ,out must more 8 Bytes than in,outSize=%d,inSize=%d,ret=%d",
             outSize, static_cast<int32_t>(n + 1), kErrInvalidParameter);
    return kErrInvalidParameter;
  }
  if (std::strlen(key) < kContentCipherKeyLength) {
    QV_TRACE("qvcore_encrypt ERR ,key must hold %d characters,ret=%d",
             static_cast<int32_t>(kContentCipherKeyLength), kErrInvalidParameter);
    return kErrInvalidParameter;
  }
  // What is enciphered here is a password: neither it nor the key goes into the trace.
  QV_TRACE("qvcore_encrypt in=%s,inlen=%d,key=%s,outSize=%d", qv_trace_secret(in),
           static_cast<int32_t>(n), qv_trace_secret(key), outSize);
  std::memset(out, 0, n + 9);
  return static_cast<int>(ContentCipherEncrypt(reinterpret_cast<const uint8_t*>(in),
                                               static_cast<uint32_t>(n),
                                               reinterpret_cast<uint8_t*>(out), key));
}

bool ContentCipherDecodeRecord(google::protobuf::MessageLite& record, std::string_view payload,
                               uint32_t plainLength, std::string_view key) {
  const std::size_t blocks = (payload.size() + kContentCipherBlock - 1) / kContentCipherBlock;
  if (plainLength > blocks * kContentCipherBlock) return false;
  std::vector<uint8_t> enciphered(payload.size() + kContentCipherBlock, 0);
  std::copy(payload.begin(), payload.end(), enciphered.begin());
  std::vector<uint8_t> plain(enciphered.size(), 0);
  ContentCipherDecrypt(enciphered.data(), static_cast<uint32_t>(payload.size()), plain.data(), key);
  const std::string_view frame(reinterpret_cast<const char*>(plain.data()), plainLength);
  return qvproto::decodePayload(record, frame, plainLength) == 0;
}

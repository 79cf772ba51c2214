#include "servicecore/source/ContentCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore_base64.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/source/core_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes encipher(const Bytes& plain, std::string_view key = kDefaultContentCipherKey) {
  Bytes out((plain.size() + 7) / 8 * 8, 0xEE);
  EXPECT_EQ(ContentCipherEncrypt(plain.data(), static_cast<uint32_t>(plain.size()), out.data(), key),
            out.size());
  return out;
}

Bytes decipher(const Bytes& cipher, std::string_view key = kDefaultContentCipherKey) {
  Bytes out(cipher.size(), 0xEE);
  EXPECT_EQ(ContentCipherDecrypt(cipher.data(), static_cast<uint32_t>(cipher.size()), out.data(), key),
            out.size());
  return out;
}

// The peer holds the same tables and key: these bytes are what it sends and expects.
TEST(ContentCipherTest, KnownBlocksUnderThePeersKey) {
  const struct {
    std::string plain;
    Bytes cipher;
  } cases[] = {
      {"12345678", {0x29, 0x40, 0xE4, 0xCB, 0x9E, 0x55, 0x22, 0x57}},
      {std::string("pass\0\0\0\0", 8), {0xCC, 0x55, 0x81, 0x7E, 0xEA, 0x51, 0x91, 0x23}},
      {std::string("hello world\0\0\0\0\0", 16),
       {0x3A, 0x44, 0x8D, 0x88, 0x1D, 0xA6, 0x51, 0xC4, 0x89, 0x77, 0xBF, 0x90, 0x8C, 0xCA, 0xD2, 0x4F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(encipher(bytesOf(c.plain)), c.cipher);
    EXPECT_EQ(decipher(c.cipher), bytesOf(c.plain));
  }
}

TEST(ContentCipherTest, RoundTripsAndChainsEqualBlocksApart) {
  const Bytes plain = bytesOf("sixteen bytes!!!");
  const Bytes cipher = encipher(plain);
  EXPECT_EQ(decipher(cipher), plain);
  EXPECT_NE(cipher, plain);

  const Bytes sameBlocks = encipher(bytesOf("abcdefghabcdefgh"));
  EXPECT_NE(Bytes(sameBlocks.begin(), sameBlocks.begin() + 8), Bytes(sameBlocks.begin() + 8, sameBlocks.end()))
      << "equal blocks in one call encipher differently";
  EXPECT_EQ(encipher(plain), cipher) << "every call starts from a zero chain";
}

TEST(ContentCipherTest, APartialBlockIsEncipheredAsIfPaddedWithZeros) {
  const Bytes padded = {'a', 'b', 'c', 'd', 'e', 0, 0, 0};
  EXPECT_EQ(encipher(bytesOf("abcde")), encipher(padded));
  EXPECT_EQ(ContentCipherEncrypt(nullptr, 0, nullptr, kDefaultContentCipherKey), 0u);
}

TEST(ContentCipherTest, KeysWhoseSelectedFoldBitsAgreeAreTheSameKey) {
  // Every fold byte contributes one bit; flipping another bit of a key byte changes nothing. The
  // first key byte folds into fold byte 0, whose mask is 0x10: flip 0x01 there.
  std::string other = kDefaultContentCipherKey;
  other[0] = static_cast<char>(other[0] ^ 0x01);
  const Bytes plain = bytesOf("12345678");
  EXPECT_EQ(encipher(plain, other), encipher(plain));
  other[0] = static_cast<char>(other[0] ^ 0x10);
  EXPECT_NE(encipher(plain, other), encipher(plain));
}

TEST(ContentCipherTest, EncipheringInPlaceGivesTheSameBytes) {
  Bytes buffer = bytesOf("in place, twice!");
  const Bytes expected = encipher(buffer);
  ContentCipherEncrypt(buffer.data(), 16, buffer.data(), kDefaultContentCipherKey);
  EXPECT_EQ(buffer, expected);
  ContentCipherDecrypt(buffer.data(), 16, buffer.data(), kDefaultContentCipherKey);
  EXPECT_EQ(buffer, bytesOf("in place, twice!"));
}

TEST(Base64Test, EncodesWithPaddingAndCountsTheTerminator) {
  const struct {
    std::string in;
    const char* text;
  } cases[] = {
      {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}, {std::string("\xff\x00\xfe", 3), "/wD+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto n = static_cast<int32_t>(c.in.size());
    std::vector<char> out(static_cast<std::size_t>(base64_encode_len(n)), 'z');
    EXPECT_EQ(base64_encode(out.data(), reinterpret_cast<const unsigned char*>(c.in.data()), n),
              static_cast<int32_t>(std::strlen(c.text) + 1));
    EXPECT_STREQ(out.data(), c.text);
  }
  const int32_t lengths[][2] = {{0, 1}, {1, 5}, {2, 5}, {3, 5}, {4, 9}};
  for (const auto& length : lengths) EXPECT_EQ(base64_encode_len(length[0]), length[1]);
}

class EncryptDataTest : public CoreTest {};

TEST_F(EncryptDataTest, OutputIsTheInputRoundedToBlocksAndNeedsNineBytesMore) {
  initializeCore();
  const std::string key = kDefaultContentCipherKey;
  const struct {
    std::string in;
    int32_t outSize;
    int result;
  } cases[] = {
      {"abcde", 14, 8}, {"abcde", 13, 171030}, {"abcdefgh", 17, 8}, {"", 9, 0}, {"", 8, 171030},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in + "/" + std::to_string(c.outSize));
    std::vector<char> out(32, 'z');
    EXPECT_EQ(KRTClient::encryptData(out.data(), c.outSize, c.in.c_str(), key.c_str()), c.result);
    if (c.result == 171030) {
      EXPECT_EQ(out[0], 'z') << "a refusal leaves the output alone";
      continue;
    }
    const Bytes plain(c.in.begin(), c.in.end());
    const Bytes expected = encipher(plain);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + c.result), expected);
    EXPECT_EQ(out[static_cast<std::size_t>(c.result)], '\0') << "zero-filled behind the blocks";
  }
}

TEST_F(EncryptDataTest, MissingArgumentsAndShortKeysAreRefused) {
  initializeCore();
  char out[32];
  EXPECT_EQ(KRTClient::encryptData(nullptr, 32, "pw", kDefaultContentCipherKey), 171030);
  EXPECT_EQ(KRTClient::encryptData(out, 32, nullptr, kDefaultContentCipherKey), 171030);
  EXPECT_EQ(KRTClient::encryptData(out, 32, "pw", nullptr), 171030);
  EXPECT_EQ(KRTClient::encryptData(out, 32, "pw", "too short"), 171030);
}

TEST_F(EncryptDataTest, NeitherThePasswordNorTheKeyReachesTheTrace) {
  initializeCore();
  KRTClient::setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  char out[32];
  ASSERT_EQ(KRTClient::encryptData(out, sizeof out, "meeting-secret", kDefaultContentCipherKey), 16);
  for (const std::string& call : ClientRecorder::calls()) {
    EXPECT_EQ(call.find("meeting-secret"), std::string::npos) << call;
    EXPECT_EQ(call.find(kDefaultContentCipherKey), std::string::npos) << call;
  }
}

TEST(ContentCipherKeyTest, TheKeyIsASettingWithThePeersDefault) {
  qvcore_reset_globals();
  EXPECT_EQ(qvcore_content_cipher_key(), "c2f8a5d1e7b4c9f3a6e0d8b2f5c1a7e4");
  qvcore_set_content_cipher_key("0123456789abcdef0123456789abcdef");
  EXPECT_EQ(qvcore_content_cipher_key(), "0123456789abcdef0123456789abcdef");
  qvcore_reset_globals();
  EXPECT_EQ(qvcore_content_cipher_key(), kDefaultContentCipherKey);
}

}  // namespace

#include "platform/foundation/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace crypto = foundation::crypto;

namespace {

std::string fromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) hex += {kDigits[byte >> 4], kDigits[byte & 0x0f]};
  return hex;
}

TEST(Md5, Rfc1321TestSuite) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(crypto::md5Hex(c.input), c.digest);
    EXPECT_EQ(crypto::md5HexCString(c.input), c.digest);
  }
}

TEST(Md5, HexDigestCoversEveryByteUnlessAskedToStopAtNul) {
  const std::string withNul("abc\0def", 7);
  EXPECT_NE(crypto::md5Hex(withNul), crypto::md5Hex("abc"));
  EXPECT_EQ(crypto::md5HexCString(withNul), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(crypto::md5HexCString(std::string("\0abc", 4)), "d41d8cd98f00b204e9800998ecf8427e");
}

// NIST SP 800-38A, F.2.1 CBC-AES128.Encrypt.
const std::string kNistKey = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const std::string kNistIv = fromHex("000102030405060708090a0b0c0d0e0f");
const std::string kNistPlain = fromHex(
    "6bc1bee22e409f96e93d7e117393172a" "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef" "f69f2445df4f9b17ad2b417be66c3710");
const std::string kNistCipher =
    "7649abac8119b246cee98e9b12e9197d" "5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e22229516" "3ff1caa1681fac09120eca307586e1a7";

TEST(Aes128Cbc, MatchesNistVectorPlusOnePaddingBlock) {
  const auto cipher = crypto::aes128CbcEncrypt(kNistPlain, kNistKey, kNistIv);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 80u) << "PKCS#7 adds a whole block to block-aligned input";
  EXPECT_EQ(toHex(cipher->substr(0, 64)), kNistCipher);
  EXPECT_EQ(crypto::aes128CbcDecrypt(*cipher, kNistKey, kNistIv), kNistPlain);
}

TEST(Aes128Cbc, RoundTripsAndPadsToTheNextBlock) {
  const struct {
    size_t plainLength;
    size_t cipherLength;
  } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {100, 112}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plainLength);
    std::string plain;
    for (size_t i = 0; i < c.plainLength; ++i) plain.push_back(static_cast<char>(i * 37));
    const auto cipher = crypto::aes128CbcEncrypt(plain, "offerwall-key", "0102030405060708");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), c.cipherLength);
    EXPECT_EQ(crypto::aes128CbcDecrypt(*cipher, "offerwall-key", "0102030405060708"), plain);
  }
  const std::string chinese = "积分墙 userid=10086&金币=100";
  EXPECT_EQ(crypto::aes128CbcDecrypt(*crypto::aes128CbcEncrypt(chinese, "密钥", "iv"), "密钥", "iv"), chinese);
}

TEST(Aes128Cbc, KeyAndIvAreZeroPaddedOrCutTo16Bytes) {
  const std::string plain = "the same bytes";
  const std::string zeros(16, '\0');
  EXPECT_EQ(crypto::aes128CbcEncrypt(plain, "abc", "xyz"),
            crypto::aes128CbcEncrypt(plain, "abc" + zeros.substr(3), "xyz" + zeros.substr(3)));
  EXPECT_EQ(crypto::aes128CbcEncrypt(plain, "0123456789abcdefEXTRA", "fedcba9876543210EXTRA"),
            crypto::aes128CbcEncrypt(plain, "0123456789abcdef", "fedcba9876543210"));
  EXPECT_EQ(crypto::aes128CbcEncrypt(plain, "", ""), crypto::aes128CbcEncrypt(plain, zeros, zeros));
}

TEST(Aes128Cbc, DecryptionFailuresGiveNothing) {
  const std::string cipher = *crypto::aes128CbcEncrypt("secret text", "right key", "iv");
  EXPECT_EQ(crypto::aes128CbcDecrypt(cipher, "wrong key", "iv"), std::nullopt) << "bad padding";
  EXPECT_EQ(crypto::aes128CbcDecrypt(cipher.substr(0, 15), "right key", "iv"), std::nullopt);
  EXPECT_EQ(crypto::aes128CbcDecrypt(cipher + "x", "right key", "iv"), std::nullopt);
  EXPECT_EQ(crypto::aes128CbcDecrypt("", "right key", "iv"), std::nullopt);
  EXPECT_EQ(crypto::aes128CbcDecrypt(cipher, "right key", "iv"), "secret text")
      << "a failure leaves nothing behind for the next call";
}

}  // namespace

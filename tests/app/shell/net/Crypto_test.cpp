/*
 * Holds the digest and cipher helpers to published test vectors, then tries their edges: NUL
 * bytes, short and long keys, block boundaries and damaged data. hex and bytes translate between
 * raw bytes and the notation of the vectors. The fixed IV comes from the shared settings, so the
 * AES tests use a fixture that resets them.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/shell/AppSettings.h"
#include "app/shell/net/CMD5.h"
#include "app/shell/net/Data+AES128.h"
#include "platform/foundation/shared.h"

namespace {

// Each byte gives its high four bits and then its low four: 0x9f becomes "9f". Without the
// unsigned cast a byte from 0x80 up could be negative and index outside the table.
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char byte : bytes) {
    text += kDigits[static_cast<unsigned char>(byte) >> 4];
    text += kDigits[static_cast<unsigned char>(byte) & 15];
  }
  return text;
}

// Reads two digits at a time, so "2b" gives the byte 43. A last digit without a partner is
// dropped, and stoi throws where a pair does not start with a hex digit.
std::string bytes(std::string_view hexText) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hexText.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hexText.substr(i, 2)), nullptr, 16));
  }
  return out;
}

TEST(CMD5, DigestsMatchRfc1321) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(CMD5::md532BitLower(text), digest) << text;
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(CMD5::md532BitUpper(text), upper) << text;
  }
}

TEST(CMD5, DigestsEveryBytePastANul) {
  // The length 3 is given because a string built from the bare literal would end at the NUL. A
  // digest that stopped there would equal that of "a".
  EXPECT_NE(CMD5::md532BitLower(std::string("a\0b", 3)), CMD5::md532BitLower("a"));
  EXPECT_EQ(CMD5::md532BitLower(std::string("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
}

class AES : public ::testing::Test {
 protected:
  // One test replaces the current settings; without this reset its IV would carry over into the
  // tests that follow.
  void TearDown() override { foundation::resetShared(); }
};

TEST_F(AES, MatchesSp800_38aThenAddsAPaddingBlock) {
  // NIST SP 800-38A, F.2.1 CBC-AES128.Encrypt, first two blocks.
  const std::string key = bytes("2b7e151628aed2a6abf7158809cf4f3c");
  const std::string iv = bytes("000102030405060708090a0b0c0d0e0f");
  const std::string plain = bytes("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  const auto cipher = AES128::AES128Operation(AES128::Encrypt, plain, key, iv);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 48u) << "a whole block of padding after whole blocks";
  // Only the first 32 bytes are compared, as the published vector has no padding; the last 16 are
  // the padding block.
  EXPECT_EQ(hex(cipher->substr(0, 32)), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
  EXPECT_EQ(AES128::AES128Operation(AES128::Decrypt, *cipher, key, iv), plain);
}

TEST_F(AES, KeysAndIVsAreZeroPaddedAndNeverCut) {
  const std::string plain = "offer wall";
  // The zeros are written out to 16 bytes with an explicit length, so "key" is followed by 13 of
  // them.
  EXPECT_EQ(AES128::AES128Operation(AES128::Encrypt, plain, "key", "iv"),
            AES128::AES128Operation(AES128::Encrypt, plain, std::string("key\0\0\0\0\0\0\0\0\0\0\0\0\0", 16),
                                    std::string("iv\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)));
  // Seventeen bytes are one too many for the key or the IV, and the call gives nothing instead of
  // using the first sixteen.
  EXPECT_EQ(AES128::AES128Operation(AES128::Encrypt, plain, "0123456789abcdefX", "iv"), std::nullopt);
  EXPECT_EQ(AES128::AES128Operation(AES128::Encrypt, plain, "key", "0123456789abcdefX"), std::nullopt);
}

TEST_F(AES, FixedIVRoundTripsAndPadsToTheNextBlock) {
  // The lengths lie on both sides of a block boundary: 15 bytes give 16, but 16 and 17 both give
  // 32, and even an empty text gives one block.
  for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
    SCOPED_TRACE(length);
    const std::string plain(length, 'p');
    const auto cipher = AES128::AES128EncryptWithKey(plain, "积分墙key");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16);
    EXPECT_EQ(AES128::AES128DecryptWithKey(*cipher, "积分墙key"), plain);
    EXPECT_EQ(cipher, AES128::AES128Operation(AES128::Encrypt, plain, "积分墙key", AppSettings::defaults().aes128FixedIV));
  }
}

TEST_F(AES, TheFixedIVComesFromTheSettings) {
  // Must be computed before setCurrent, while the default IV still applies.
  const auto before = AES128::AES128EncryptWithKey("data", "key");
  AppSettings custom = AppSettings::defaults();
  custom.aes128FixedIV = "0000000000000000";
  AppSettings::setCurrent(custom);
  EXPECT_NE(AES128::AES128EncryptWithKey("data", "key"), before);
  EXPECT_EQ(AES128::AES128EncryptWithKey("data", "key"),
            AES128::AES128Operation(AES128::Encrypt, "data", "key", "0000000000000000"));
}

TEST_F(AES, WrongKeysAndDamagedDataGiveNothing) {
  const auto cipher = AES128::AES128EncryptWithKey("the coins of the offer wall", "right key");
  ASSERT_TRUE(cipher);
  EXPECT_EQ(AES128::AES128DecryptWithKey(*cipher, "wrong key"), std::nullopt);
  // 20 bytes are not a whole number of 16-byte blocks. The empty input below is refused as well,
  // since even an empty text encrypts to one block.
  EXPECT_EQ(AES128::AES128DecryptWithKey(cipher->substr(0, 20), "right key"), std::nullopt);
  EXPECT_EQ(AES128::AES128DecryptWithKey("", "right key"), std::nullopt);
}

}  // namespace

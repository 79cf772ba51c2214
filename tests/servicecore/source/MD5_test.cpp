#include "servicecore/source/MD5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MD5Test, TheTestSuiteOfRfc1321) {
  const struct {
    const char* text;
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
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MD5HexString(c.text, false), c.digest);
    std::string upper = c.digest;
    for (char& digit : upper) digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
    EXPECT_EQ(MD5HexString(c.text, true), upper);
  }
}

TEST(MD5Test, AnEmbeddedZeroByteIsDigestedWithTheRest) {
  const std::string text("a\0b", 3);
  EXPECT_EQ(MD5(text).hexdigest(false), "70350f6027bce3713f6b76473084309b");
  EXPECT_EQ(MD5(text).digest()[0], 0x70);
}

}  // namespace

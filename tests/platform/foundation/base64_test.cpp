#include "platform/foundation/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace base64 = foundation::base64;

namespace {

TEST(Base64, MatchesTheRfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : vectors) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(base64::encode(bytes), text);
    EXPECT_EQ(base64::decode(text), bytes);
    EXPECT_EQ(base64::decode(text, base64::Lenient), bytes);
  }
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (std::size_t length = 0; length <= bytes.size(); length += 37) {
    const std::string part = bytes.substr(0, length) + bytes.substr(256 - length % 7);
    EXPECT_EQ(base64::decode(base64::encode(part)), part);
  }
  EXPECT_EQ(base64::encode("\xfb\xff"), "+/8=");
  EXPECT_EQ(base64::encode("中文"), "5Lit5paH");
}

TEST(Base64, StrictRejectsAndLenientSkipsBytesOutsideTheAlphabet) {
  struct Case {
    const char* text;
    std::optional<std::string> strict;
    std::optional<std::string> lenient;
  };
  const Case cases[] = {
      {"Zm9v\nYmFy", std::nullopt, "foobar"},
      {" Zm9v YmE= ", std::nullopt, "fooba"},
      {"Zm9v*YmFy", std::nullopt, "foobar"},
      {"Zm9vYmE", std::nullopt, std::nullopt},    // Missing padding.
      {"Zm9vY", std::nullopt, std::nullopt},      // A lone sextet is never a byte.
      {"Zg==Zg==", std::nullopt, std::nullopt},   // Data after padding.
      {"Z===", std::nullopt, std::nullopt},
      {"Zg===", std::nullopt, std::nullopt},
      {"=Zg=", std::nullopt, std::nullopt},
      {"Zm8=", "fo", "fo"},
      {"-_8=", std::nullopt, std::nullopt},      // The URL alphabet is not this one.
      {"\n", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64::decode(c.text, base64::Strict), c.strict);
    EXPECT_EQ(base64::decode(c.text, base64::Lenient), c.lenient);
  }
}

}  // namespace

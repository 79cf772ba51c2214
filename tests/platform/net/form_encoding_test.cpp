#include "platform/net/form_encoding.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(FormEncoding, EscapesFormValuesAndAddresses) {
  const struct {
    const char* text;
    const char* formValue;
    const char* url;
  } cases[] = {
      {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
      {":/?&=;+!@#$()',*", "%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A", ":/?&=;+!@%23$()',*"},
      {"a b%\"<>[]{}|\\^`", "a%20b%25%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60", "a%20b%25%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60"},
      {"中\t\n", "%E4%B8%AD%09%0A", "%E4%B8%AD%09%0A"},
      {"http://h/p?x=1&y=2", "http%3A%2F%2Fh%2Fp%3Fx%3D1%26y%3D2", "http://h/p?x=1&y=2"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(net::escapeFormValue(c.text), c.formValue);
    EXPECT_EQ(net::escapeURL(c.text), c.url);
  }
  EXPECT_EQ(net::escapeFormValue(std::string("\0\xFF", 2)), "%00%FF");
}

TEST(FormEncoding, FormBodyKeepsTheFieldOrder) {
  EXPECT_EQ(net::encodeForm({{"z", "1"}, {"a b", "x&y"}, {"p", ""}}), "z=1&a%20b=x%26y&p=");
  EXPECT_EQ(net::encodeForm({}), "");
}

TEST(FormEncoding, MultipartBodyHasFieldsThenFilesAndTheClosingBoundary) {
  const std::string body =
      net::encodeMultipart({{"p", "a&b"}}, {{"file", "head_\"x\".jpg", "image/jpeg", "\xFF\xD8"}}, "B");
  EXPECT_EQ(body,
            "--B\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\na&b\r\n"
            "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"head_%22x%22.jpg\"\r\n"
            "Content-Type: image/jpeg\r\n\r\n\xFF\xD8\r\n"
            "--B--\r\n");
}

TEST(FormEncoding, BoundariesDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) seen.insert(net::makeBoundary());
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_TRUE(seen.begin()->starts_with("Boundary+"));
}

}  // namespace

#include "platform/net/http_headers.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpHeaders, NamesIgnoreCaseAndRepeatedFieldsJoin) {
  net::Headers headers{{"Set-Cookie", "a=1"}, {"content-type", " Text/Plain ; charset=utf-8"}};
  headers.add("SET-COOKIE", "b=2");
  EXPECT_EQ(headers.value("set-cookie"), "a=1, b=2");
  EXPECT_EQ(headers.mimeType(), "text/plain");
  EXPECT_EQ(headers.value("Cookie"), "");
  headers.set("Set-cookie", "c=3");
  EXPECT_EQ(headers.value("Set-Cookie"), "c=3");
  EXPECT_EQ(headers.fields().size(), 2u);
  EXPECT_EQ(net::Headers().mimeType(), "");
}

}  // namespace

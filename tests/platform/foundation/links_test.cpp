#include "platform/foundation/links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using foundation::text::detectLinks;
using foundation::text::Range;

TEST(Links, FindsWebAddressesInUtf16Units) {
  struct Case {
    const char* text;
    Range range;
    const char* url;
  };
  for (const Case c : {Case{"see http://a.cn/x ok", {4, 13}, "http://a.cn/x"},
                       Case{"go to www.velqo.cn.", {6, 12}, "http://www.velqo.cn"},
                       Case{"中文HTTPS://b.cn/?q=1,然后", {2, 17}, "HTTPS://b.cn/?q=1"},
                       Case{"😀[u]http://x.cn[u]", {5, 11}, "http://x.cn"}}) {
    SCOPED_TRACE(c.text);
    const auto links = detectLinks(c.text);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].range, c.range);
    EXPECT_EQ(links[0].url, c.url);
  }
}

TEST(Links, OnlyAsciiLettersSpellTheSchemeAndTheHost) {
  // The Kelvin sign and the long s fold to k and s, but are no letters of an address.
  const std::string kelvin = "www.\u212Aelvin.example";
  EXPECT_EQ(detectLinks(kelvin).size(), 0u) << "\"www.\" alone is no link";
  const std::string text = "x www.a\u212Aelvin.example";
  const auto links = detectLinks(text);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].range, (Range{2, 5}));
  EXPECT_EQ(links[0].url, "http://www.a");
  const auto longS = detectLinks("http://a\u017Fb.example");
  ASSERT_EQ(longS.size(), 1u);
  EXPECT_EQ(longS[0].url, "http://a");
  EXPECT_TRUE(detectLinks("\u017Fttp://b.example").empty());
  EXPECT_EQ(detectLinks("wWw.b.cn")[0].url, "http://wWw.b.cn");
}

TEST(Links, BareSchemesAndPlainTextAreNoLinks) {
  for (const char* text : {"", "no links here", "http://", "www.", "mail me at a@b.cn"}) {
    EXPECT_TRUE(detectLinks(text).empty()) << text;
  }
  EXPECT_EQ(detectLinks("http://a.cn http://b.cn").size(), 2u);
}

}  // namespace

#include "platform/foundation/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text = foundation::text;

namespace {

TEST(Text, Utf16LengthCountsCodeUnits) {
  const struct {
    const char* name;
    std::string text;
    size_t length;
  } cases[] = {
      {"empty", "", 0},
      {"ascii", "abc", 3},
      {"ideographs", "中文", 2},
      {"astral emoji is a surrogate pair", "😀", 2},
      {"mixed", "a😀b中", 5},
      {"emoji with skin tone", "👍🏽", 4},
      {"flag", "🇨🇳", 4},
      {"stray continuation byte", "a\x80z", 3},
      {"truncated three-byte sequence", "\xe4\xb8", 1},
      {"overlong encoding of NUL", "\xc0\x80", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text::utf16Length(c.text), c.length);
    EXPECT_EQ(text::toUtf16(c.text).size(), c.length) << "the conversion substitutes alike";
  }
}

TEST(Text, Utf8ValidityRejectsEveryIllFormedSequence) {
  for (const char* valid : {"", "abc", "中文", "😀", "a\x7f"}) EXPECT_TRUE(text::isValidUtf8(valid)) << valid;
  for (const char* invalid : {"a\x80z", "\xe4\xb8", "\xc0\x80", "\xed\xa0\x80", "\xff"}) {
    EXPECT_FALSE(text::isValidUtf8(invalid)) << invalid;
  }
}

TEST(Text, ValidUtf8ReplacesEachBadByte) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"中文 😀", "中文 😀"},
      {"a\x80z", "a\xEF\xBF\xBDz"},
      {"\xe4\xb8", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a cut sequence: a mark for each byte
      {"\xc0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
      {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xff\xe4\xb8\xad", "\xEF\xBF\xBD中"},  // a bad byte before a whole character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::validUtf8(c.in), c.out) << c.in;
    EXPECT_TRUE(text::isValidUtf8(text::validUtf8(c.in))) << c.in;
  }
}

TEST(Text, Utf16SubstrKeepsSurrogatePairsWhole) {
  const std::string mixed = "a😀b中";  // units: a=0, 😀=1..2, b=3, 中=4
  const struct {
    size_t start;
    size_t length;
    std::string expected;
  } cases[] = {
      {0, 1, "a"},
      {0, 2, "a"},         // the end falls inside the pair: the emoji is dropped, not cut
      {0, 3, "a😀"},
      {1, 2, "😀"},
      {2, 2, "b"},         // the start falls inside the pair: the emoji is skipped
      {2, 1, ""},
      {3, 100, "b中"},
      {4, text::kNotFound, "中"},
      {5, 1, ""},
      {99, 1, ""},
      {0, text::kNotFound, mixed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "+" << c.length);
    EXPECT_EQ(text::utf16Substr(mixed, c.start, c.length), c.expected);
  }
  EXPECT_EQ(text::utf16Substr("中文字", 1), "文字");
}

TEST(Text, RangeOfInUtf16Units) {
  EXPECT_EQ(text::rangeOf("你好😀世界", "世界"), (text::Range{4, 2}));
  EXPECT_EQ(text::rangeOf("a😀b😀", "😀"), (text::Range{1, 2}));
  EXPECT_EQ(text::rangeOf("abc", "abc"), (text::Range{0, 3}));
  EXPECT_EQ(text::rangeOf("abc", "x").location, text::kNotFound);
  EXPECT_EQ(text::rangeOf("abc", "").location, text::kNotFound);
  EXPECT_EQ(text::rangeOf("", "a").location, text::kNotFound);
}

TEST(Text, ComposedCharactersAreGraphemeClusters) {
  const std::vector<std::string> expected{"a", "👍🏽", "🇨🇳", "1\xef\xb8\x8f\xe2\x83\xa3", "e\xcc\x81",
                                          "中", "👨‍👩‍👧", "\r\n"};
  std::string joined;
  for (const auto& cluster : expected) joined += cluster;
  EXPECT_EQ(text::composedCharacters(joined), expected);
  EXPECT_TRUE(text::composedCharacters("").empty());
  // Ill-formed bytes come back as they were, not replaced.
  EXPECT_EQ(text::composedCharacters("a\xff"), (std::vector<std::string>{"a", "\xff"}));
}

TEST(Text, Utf16RoundTrip) {
  const std::string sample = "a中😀\xe2\x83\xa3";
  const std::u16string units = text::toUtf16(sample);
  ASSERT_EQ(units.size(), 5u);
  EXPECT_EQ(units[2], 0xD83D);
  EXPECT_EQ(units[3], 0xDE00);
  EXPECT_EQ(text::fromUtf16(units), sample);
  EXPECT_EQ(text::fromUtf16(u"x\xD83D"), "x\xef\xbf\xbd") << "a lone surrogate becomes U+FFFD";
}

TEST(Text, SplitKeepsEmptyParts) {
  using Parts = std::vector<std::string>;
  const struct {
    std::string text;
    std::string separator;
    Parts expected;
  } cases[] = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {"a,,b", ",", {"a", "", "b"}},
      {",a,", ",", {"", "a", ""}},
      {"", ",", {""}},
      {"abc", ",", {"abc"}},
      {"唱歌SPTKEY跳舞", "SPTKEY", {"唱歌", "跳舞"}},
      {"abc", "", {"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text::split(c.text, c.separator), c.expected);
  }
}

TEST(Text, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(text::trim(" \t\r\n中 文\xe3\x80\x80\n"), "中 文");  // ideographic space U+3000
  EXPECT_EQ(text::trim("\xc2\xa0x\xe2\x80\xa8"), "x");             // no-break space, line separator
  EXPECT_EQ(text::trim(" \n "), "");
  EXPECT_EQ(text::trim("abc"), "abc");
  EXPECT_EQ(text::trim(""), "");
}

TEST(Text, Lowercase) {
  EXPECT_EQ(text::lowercase("ABC Äß 中文 ΣΑΣ"), "abc äß 中文 σας");
  EXPECT_EQ(text::lowercase("I"), "i") << "no Turkish dotless i, whatever the locale";
}

TEST(Text, ReplaceAll) {
  EXPECT_EQ(text::replaceAll("a&b&c", "&", "&amp;"), "a&amp;b&amp;c");
  EXPECT_EQ(text::replaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(text::replaceAll("2016/03/01", "/", ""), "20160301");
  EXPECT_EQ(text::replaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(text::replaceAll("中文中", "中", "zh"), "zh文zh");
}

TEST(Text, TransliteratesChineseNamesToPinyin) {
  EXPECT_EQ(text::transliterate("张三", "Han-Latin; Latin-ASCII"), "zhang san");
  EXPECT_EQ(text::transliterate("王小明 Tom", "Han-Latin; Latin-ASCII"), "wang xiao ming Tom");
  EXPECT_EQ(text::transliterate("张三", "Han-Latin"), "zhāng sān");
  EXPECT_EQ(text::transliterate("", "Han-Latin; Latin-ASCII"), "");
  EXPECT_EQ(text::transliterate("张三", "No-Such-Transform"), std::nullopt);
}

}  // namespace

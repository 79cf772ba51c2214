/*
 * Exercises the shared emoji convertor, which swaps Softbank private-use codes for Unicode emoji
 * and back by way of one table of pairs. The table itself is checked first for size, uniqueness
 * and order, because the Unicode-to-Softbank direction depends on that order when codes overlap.
 * The conversion tests then cover both directions, plain text, and codes that have no partner.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/chat/EmojiConvertor.h"

namespace {

const EmojiConvertor& emoji() { return *EmojiConvertor::sharedInstance(); }

struct EmojiCase {
  const char* name;
  std::string softbank;
  std::string unicode;
};

}  // namespace

TEST(EmojiConvertor, TableHasEveryCodeOnceInUnicodeOrder) {
  const auto& map = emoji().emojiMap();
  ASSERT_EQ(map.size(), EmojiConvertor::kPairCount);
  std::set<std::string> unicode;
  std::set<std::string> softbank;
  for (std::size_t i = 0; i < map.size(); ++i) {
    unicode.insert(map[i][0]);
    softbank.insert(map[i][1]);
    // Strictly smaller, so equal neighbours fail too. std::string compares bytes as unsigned
    // values, which for UTF-8 gives code point order.
    if (i > 0) {
      EXPECT_LT(map[i - 1][0], map[i][0]) << "pair " << i;
    }
  }
  EXPECT_EQ(unicode.size(), map.size());
  EXPECT_EQ(softbank.size(), map.size());
  EXPECT_EQ(emoji().getEmojisOfSoftbank().front(), map.front()[1]);
  EXPECT_EQ(emoji().getEmojisOfUnicode().back(), map.back()[0]);
}

TEST(EmojiConvertor, SoftbankCodesBecomeTheirUnicodePartners) {
  const EmojiCase cases[] = {
      {"smile", "\uE415", "\U0001F604"},
      {"sun", "\uE04A", "\u2600"},
      {"Japanese flag", "\uE50B", "\U0001F1EF\U0001F1F5"},
      {"in a sentence", "hi \uE415!\uE022", "hi \U0001F604!\u2764"},
      {"empty", "", ""},
      {"plain text", "abc 123", "abc 123"},
  };
  for (const auto& c : cases) EXPECT_EQ(emoji().convertEmojiSoftbankToUnicode(c.softbank), c.unicode) << c.name;
}

TEST(EmojiConvertor, CodesWithoutAPairStay) {
  for (const char* code : {"\uE24E", "\uE24F", "\uE537", "\uE210", "\uE50A", "\uE000"}) {
    EXPECT_EQ(emoji().convertEmojiSoftbankToUnicode(code), code);
  }
}

TEST(EmojiConvertor, UnicodeToSoftbankFollowsTheTableOrder) {
  // The selector stays behind the code; overlapping flags go to the earlier one (Germany).
  EXPECT_EQ(emoji().convertEmojiUnicodeToSoftbank("a\U0001F604\uFE0Fb"), "a\uE415\uFE0Fb");
  // The letters D, E, S could hold DE or ES. DE sorts first and uses up the E, so a lone S
  // remains.
  EXPECT_EQ(emoji().convertEmojiUnicodeToSoftbank("\U0001F1E9\U0001F1EA\U0001F1F8"), "\uE50E\U0001F1F8");
  EXPECT_EQ(emoji().convertEmojiUnicodeToSoftbank("1\u20E3 \u00A9\u00AE\u2122"), "1\u20E3 \u00A9\u00AE\u2122");
  EXPECT_EQ(emoji().convertEmojiUnicodeToSoftbank(""), "");
}

// A pair whose Unicode code contained an earlier one would fail here, since the earlier one is
// replaced first.
TEST(EmojiConvertor, EveryPairGoesBothWays) {
  for (const auto& pair : emoji().emojiMap()) {
    EXPECT_EQ(emoji().convertEmojiUnicodeToSoftbank(pair[0]), pair[1]);
    EXPECT_EQ(emoji().convertEmojiSoftbankToUnicode(pair[1]), pair[0]);
  }
}

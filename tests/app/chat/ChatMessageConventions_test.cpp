/*
 * Pins down the text rules of chat messages: fields joined by the separator SPTKEY, a tag that
 * tells one message's user data from another's, times as decimal text, and group ids known by
 * their first letter. The tests pass literal texts to free functions and share no state.
 */
#include "app/chat/ChatMessageConventions.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

// Three separators make four parts, so separators alone pass, while two or four of them fail.
TEST(ChatMessageConventions, GiftTextIsExactlyFourPartsEmptyOnesIncluded) {
  const struct {
    const char* text;
    bool gift;
  } cases[] = {
      {"1SPTKEYroseSPTKEYg01SPTKEY3", true},
      {"1SPTKEYroseSPTKEYg01SPTKEY", true},
      {"SPTKEYSPTKEYSPTKEY", true},
      {"1SPTKEYroseSPTKEYg01", false},
      {"1SPTKEYroseSPTKEYg01SPTKEY3SPTKEY", false},
      {"", false},
      {"plain text", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isBeEncoded(c.text), c.gift) << c.text;
}

TEST(ChatMessageConventions, UserDataSplitsAtEverySeparator) {
  EXPECT_EQ(splitChatFields("KSPTKEYKSPTKEY1"), (std::vector<std::string>{"K", "K", "1"}));
  EXPECT_EQ(splitChatFields("a"), (std::vector<std::string>{"a"}));
  // Fields number one more than separators, so an empty text gives one empty field, not an empty
  // list.
  EXPECT_EQ(splitChatFields(""), (std::vector<std::string>{""}));
}

// A sent text's tag follows its head image, nickname and sex, which stay where readers take them.
TEST(ChatMessageConventions, UserDataGetsAFreshTagAfterItsThreeParts) {
  const std::string plain = "http://h/1.jpgSPTKEYAnnSPTKEY2";
  const std::string tagged = chatTaggedUserData(plain);
  const auto parts = splitChatFields(tagged);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(tagged.substr(0, plain.size()), plain);
  EXPECT_EQ(parts[3].size(), kChatMessageTagLength);
  EXPECT_TRUE(chatUserDataHasTag(tagged));
  EXPECT_FALSE(chatUserDataHasTag(plain));
  EXPECT_NE(chatTaggedUserData(plain), tagged) << "each message a tag of its own";
  EXPECT_EQ(chatTaggedUserData(tagged), tagged) << "a resend keeps it";
  // Texts of fewer than three parts get no tag, which would otherwise land in the nickname's or
  // sex's place.
  for (const char* unchanged : {"", "fireMessage", "headSPTKEYAnn"}) {
    EXPECT_EQ(chatTaggedUserData(unchanged), unchanged);
  }
}

// Leading blanks are skipped and reading stops at the first non-digit; without digits the value is
// 0, and overflow stops at the maximum.
TEST(ChatMessageConventions, LeadingNumberOfTimeTexts) {
  const struct {
    const char* text;
    std::int64_t value;
  } cases[] = {
      {"1456797600123", 1456797600123},
      {"  42abc", 42},
      {"-7", -7},
      {"abc", 0},
      {"", 0},
      {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(chatLeadingNumber(c.text), c.value) << c.text;
  EXPECT_EQ(chatTimeText(1456797600123), "1456797600123");
}

TEST(ChatMessageConventions, GroupIdsBeginWithG) {
  EXPECT_TRUE(isGroupSessionId("g100"));
  EXPECT_FALSE(isGroupSessionId("100g"));
  EXPECT_FALSE(isGroupSessionId(""));
}

#include "app/chat/ChatMessageConventions.h"

#include <gtest/gtest.h>

#include <limits>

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
  EXPECT_EQ(splitChatFields(""), (std::vector<std::string>{""}));
}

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

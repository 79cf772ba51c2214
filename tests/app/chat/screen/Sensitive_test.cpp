/*
 * Checks the judging of typed texts without a screen. A text and a configuration go in, and the
 * verdict names the entry that holds the text back, or the keyword and the expression to report.
 * The trimming helpers and the reading of the permission answer are checked on their own.
 */
#include "app/chat/screen/Sensitive.h"

#include <gtest/gtest.h>

#include <string>

#include "app/chat/screen/ChatPowerMD.h"

namespace {

foundation::Value sensitiveConfig(std::vector<std::string> blockWords, std::vector<std::string> blockRegex,
                                  std::vector<std::string> reportWords = {}, std::vector<std::string> reportRegex = {}) {
  // The keys are easily confused: send_regex holds a text back, while send_regex_real only reports
  // it.
  return {{"no_send_keywords", blockWords},
          {"send_regex", blockRegex},
          {"send_keywords", reportWords},
          {"send_regex_real", reportRegex}};
}

// An empty text in one of the last three fields means that no such hit is expected.
struct FilterCase {
  const char* name;
  foundation::Value config;
  const char* text;
  const char* blockedBy;
  const char* keyword;
  const char* expression;
};

TEST(Sensitive, JudgesTypedTexts) {
  const FilterCase cases[] = {
      {"keyword after lower-casing and dropping spaces", sensitiveConfig({"freecoins"}, {}), "Free Coins", "freecoins",
       "", ""},
      {"upper-case keyword never matches", sensitiveConfig({"FreeCoins"}, {}), "FreeCoins", "", "", ""},
      {"expression must cover the whole text", sensitiveConfig({}, {"abc"}), "abcd", "", "", ""},
      {"whole-text expression", sensitiveConfig({}, {"abc"}), "abc", "abc", "", ""},
      {"expression allowing any text around", sensitiveConfig({}, {".*abc.*"}), "xabcd", ".*abc.*", "", ""},
      {"keyword wins over expression, reported once", sensitiveConfig({"abc"}, {".*abc.*"}), "abc", "abc", "", ""},
      {"both report-only lists, keyword first", sensitiveConfig({}, {}, {"qq"}, {".*\\d{5}.*"}), "qq 12345", "", "qq",
       ".*\\d{5}.*"},
      {"a broken expression is no match, the next is tried", sensitiveConfig({}, {"(", "a+"}), "aaa", "a+", "", ""},
      {"empty entries are skipped", sensitiveConfig({""}, {""}), "anything", "", "", ""},
      {"no configuration sends everything", foundation::Value(), "freecoins", "", "", ""},
  };
  for (const auto& c : cases) {
    // Only the typed text is lower-cased and stripped, so "Free Coins" meets the keyword
    // "freecoins", while a keyword written with capitals can never be found.
    const SensitiveVerdict verdict = judgeSensitiveText(c.text, c.config);
    EXPECT_EQ(verdict.blockedBy, c.blockedBy) << c.name;
    EXPECT_EQ(verdict.reportedKeyword, c.keyword) << c.name;
    EXPECT_EQ(verdict.reportedExpression, c.expression) << c.name;
  }
}

TEST(Sensitive, RunawayExpressionCountsAsNoMatch) {
  // Catastrophic backtracking: cut off by the regex work limit instead of hanging the filter.
  const std::string text = std::string(40, 'a') + "!";
  // The closing "!" keeps the first expression from matching, and the ways to split forty letters
  // make it run away. The second must still be tried and returned.
  EXPECT_EQ(Sensitive::isCaontainsSregularAndWords(text, {"(a+)+$", "a+!"}), "a+!");
}

TEST(Sensitive, TrimsOnlySpacesAndTabsForSending) {
  EXPECT_EQ(Sensitive::trimSpacesAndTabs(" \thi \t"), "hi");
  // A line break at the front is kept and also shields whatever follows it; the next helper cuts
  // line breaks too, and the last one removes blanks inside the text as well.
  EXPECT_EQ(Sensitive::trimSpacesAndTabs("\nhi "), "\nhi");
  EXPECT_EQ(Sensitive::trimSpacesAndTabs(" \t "), "");
  EXPECT_EQ(Sensitive::stringClearWhiteAndEnter("\n hi \r\n"), "hi");
  EXPECT_EQ(Sensitive::clearAndLower("A b\nC"), "abc");
}

TEST(ChatPowerMD, ReadsNumbersAndTextsAndZerosForAnythingElse) {
  // Covers a number, a number as text, null, a floating-point value and, with is_friend, a key
  // that is absent.
  const auto power = ChatPowerMD::modelObjectWithDictionary(
      {{"result", 1}, {"is_in_black", "1"}, {"is_send_gift", nullptr}, {"is_refuse_harass", 2.0}, {"msg", "ok"}});
  EXPECT_EQ(power->isInBlack(), 1);
  EXPECT_EQ(power->isSendGift(), 0);
  EXPECT_EQ(power->isRefuseHarass(), 2);
  EXPECT_EQ(power->isFriend(), 0);
  EXPECT_EQ(power->msg(), "ok");
  // An answer of the wrong shape still gives an object with zeros, so callers need no null check.
  const auto none = ChatPowerMD::modelObjectWithDictionary(foundation::Value::array());
  EXPECT_EQ(none->isInBlack() + none->isRefuseHarass() + none->result(), 0);
  // The value came in as the text "1" and goes out as a number.
  EXPECT_EQ(foundation::get(power->dictionaryRepresentation(), "is_in_black"), 1);
}

}  // namespace

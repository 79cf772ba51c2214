#include "platform/foundation/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using foundation::Regex;
namespace text = foundation::text;

namespace {

constexpr const char* kMobile = R"(^((13[0-9])|(15[^4,\D])|(18[0-9])|(17[0-9])|(14[0-9]))\d{8}$)";
constexpr const char* kLowerCaseEmail =
    R"(^[a-z0-9]+([._\-]*[a-z0-9])*@([a-z0-9]+[-a-z0-9]*[a-z0-9]+.){1,63}[a-z0-9]+$)";
constexpr const char* kPassword = R"(^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{6,20}$)";
constexpr const char* kAnyEmail = R"(^[A-Za-z0-9._%+-]+@[A-Za-z0-9._%+-]+\.[A-Za-z0-9._%+-]+$)";

TEST(Regex, MatchesWholeText) {
  const struct {
    const char* pattern;
    Regex::Options options;
    std::string text;
    bool matches;
  } cases[] = {
      {kMobile, Regex::Options::None, "15012345678", true},
      {kMobile, Regex::Options::None, "15412345678", false},
      {kMobile, Regex::Options::None, "12012345678", false},
      {kMobile, Regex::Options::None, "1501234567", false},
      {kMobile, Regex::Options::None, "150123456789", false},
      {kLowerCaseEmail, Regex::Options::None, "zhang.san@qq.com", true},
      {kLowerCaseEmail, Regex::Options::None, "Zhang.san@qq.com", false},
      {kPassword, Regex::Options::None, "123456", false},
      {kPassword, Regex::Options::None, "abcdef", false},
      {kPassword, Regex::Options::None, "abc123", true},
      {kPassword, Regex::Options::None, "abc1234567890123456x", true},
      {kPassword, Regex::Options::None, "abc1234567890123456xy", false},
      {kAnyEmail, Regex::Options::CaseInsensitive, "Li.Si@Example.COM", true},
      {kAnyEmail, Regex::Options::CaseInsensitive, "li.si@example", false},
      // Without anchors the pattern must still cover the whole text.
      {"1[0-9]{10}", Regex::Options::None, "13800138000", true},
      {"1[0-9]{10}", Regex::Options::None, "+8613800138000", false},
      {"[@0-9]{6,20}", Regex::Options::None, "@12345", true},
      {"[一-龥]+", Regex::Options::None, "中文名", true},
      {"[一-龥]+", Regex::Options::None, "中文name", false},
      {"abc", Regex::Options::CaseInsensitive, "ABC", true},
      {"abc", Regex::Options::None, "ABC", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " on " << c.text);
    const auto regex = Regex::create(c.pattern, c.options);
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->matchesWhole(c.text), c.matches);
  }
}

TEST(Regex, FindAllGivesUtf16Ranges) {
  const auto ideograph = Regex::create("[一-龥]");
  ASSERT_TRUE(ideograph);
  EXPECT_EQ(ideograph->findAll("a中b文"), (std::vector<text::Range>{{1, 1}, {3, 1}}));
  EXPECT_EQ(ideograph->findAll("😀中"), (std::vector<text::Range>{{2, 1}})) << "after a surrogate pair";
  EXPECT_TRUE(ideograph->findAll("abc").empty());
  EXPECT_TRUE(ideograph->findAll("").empty());

  const auto digits = Regex::create("[0-9]{3,}");
  ASSERT_TRUE(digits);
  EXPECT_EQ(digits->findAll("tel 12 345 6789x"), (std::vector<text::Range>{{7, 3}, {11, 4}}));

  const auto maybeEmpty = Regex::create("a*");
  ASSERT_TRUE(maybeEmpty);
  EXPECT_EQ(maybeEmpty->findAll("baa"), (std::vector<text::Range>{{0, 0}, {1, 2}, {3, 0}}));
}

TEST(Regex, PatternThatDoesNotCompileIsRefused) {
  EXPECT_FALSE(Regex::create("(abc"));
  EXPECT_FALSE(Regex::create("[z-a]"));
}

TEST(Regex, RunawayBacktrackingEndsAsNoMatch) {
  const auto email = Regex::create(kLowerCaseEmail);
  ASSERT_TRUE(email);
  // The domain group's nested quantifiers try exponentially many splits of the run of
  // letters before failing on "!": left alone this takes hours.
  EXPECT_FALSE(email->matchesWhole("a@" + std::string(40, 'a') + "!"));
  EXPECT_TRUE(email->matchesWhole("li.si@mail.example.cn")) << "the same regex keeps working afterwards";
}

TEST(Regex, OneCompiledPatternServesManyThreads) {
  const auto mobile = Regex::create(kMobile);
  ASSERT_TRUE(mobile);
  std::vector<int> correct(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < correct.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string phone = "13" + std::to_string(100000000 + i * 7 + static_cast<int>(t));
        correct[t] += mobile->matchesWhole(phone) && !mobile->matchesWhole(phone + "0");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(correct, std::vector<int>(4, 200));
}

}  // namespace

#include "platform/foundation/date_formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/platform/foundation/region_fixture.h"

using foundation::Date;
using foundation::DateFormatter;

namespace {

class DateFormatterTest : public Region {};

TEST_F(DateFormatterTest, FormatsInTheDefaultOrNamedZoneAndLocale) {
  const Date march = Date::since1970(kMarchFirst);
  EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm:ss").string(march), "2016-03-01 10:00:00");
  EXPECT_EQ(DateFormatter("yyyy-MM-dd", "en_US").string(march), "2016-03-01");
  EXPECT_EQ(DateFormatter("HH:mm", "en_US", "UTC").string(march), "02:00");
  EXPECT_EQ(DateFormatter("'昨天 'HH:mm").string(march), "昨天 10:00");
  EXPECT_EQ(DateFormatter("MMM d, EEE", "en_US").string(march), "Mar 1, Tue");
  EXPECT_EQ(DateFormatter("M月d日 EEEE").string(march), "3月1日 星期二");
}

TEST_F(DateFormatterTest, CutsFractionsOfASecondTowardsThePast) {
  const DateFormatter clock("HH:mm:ss", "en_US", "UTC");
  EXPECT_EQ(clock.string(Date::since1970(kMarchFirst + 59.999)), "02:00:59");
  EXPECT_EQ(clock.string(Date::since1970(-0.5)), "23:59:59");
}

TEST_F(DateFormatterTest, ParsesOnlyWholeValidTexts) {
  const DateFormatter stamp("yyyy-MM-dd HH:mm:ss");
  const struct {
    const char* text;
    std::optional<double> seconds;
  } cases[] = {
      {"2016-03-01 10:00:00", kMarchFirst},
      {"2016-02-29 23:59:59", kMarchFirst - 10 * 3600 - 1},
      {"1970-01-01 08:00:00", 0},
      {"2016-03-01 10:00", std::nullopt},
      {"2016-03-01", std::nullopt},
      {"2016-03-01 10:00:00x", std::nullopt},
      {"2016-03-01 10:00:00 ", std::nullopt},
      {"2016-02-30 10:00:00", std::nullopt},
      {"2015-02-29 10:00:00", std::nullopt},
      {"2016-03-01 24:00:00", std::nullopt},
      {"2016-13-01 10:00:00", std::nullopt},
      {"", std::nullopt},
      {"刚刚", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
    const std::optional<Date> parsed = stamp.date(c.text);
    ASSERT_EQ(parsed.has_value(), c.seconds.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->secondsSince1970, *c.seconds);
    }
  }
}

TEST_F(DateFormatterTest, FollowsLaterChangesOfTheDefaults) {
  const DateFormatter stamp("HH:mm");
  const Date march = Date::since1970(kMarchFirst);
  EXPECT_EQ(stamp.string(march), "10:00");
  ASSERT_TRUE(foundation::setDefaultTimeZone("America/New_York"));
  EXPECT_EQ(stamp.string(march), "21:00");
  EXPECT_EQ(stamp.date("21:00")->secondsSince1970, 26 * 3600) << "1970-01-01 21:00 in New York";
}

TEST_F(DateFormatterTest, UnknownZoneIsRefusedAsDefault) {
  EXPECT_FALSE(foundation::setDefaultTimeZone("Mars/Olympus_Mons"));
  EXPECT_EQ(foundation::defaultTimeZone(), "Asia/Shanghai");
}

TEST_F(DateFormatterTest, OneFormatterSharedByManyThreads) {
  const DateFormatter stamp("yyyy-MM-dd HH:mm:ss");
  std::vector<int> correct(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < correct.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // Each thread walks its own days, so crossed state would show as a wrong answer.
        const Date date = Date::since1970(kMarchFirst + (static_cast<double>(t) * 1000 + i) * 86400 + i);
        const std::string text = stamp.string(date);
        const std::optional<Date> back = stamp.date(text);
        correct[t] += back && *back == date;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(correct, std::vector<int>(4, 300));
}

}  // namespace

#include "platform/foundation/calendar.h"

#include <gtest/gtest.h>

#include "platform/foundation/date_formatter.h"
#include "tests/platform/foundation/region_fixture.h"

using foundation::Calendar;
using foundation::Date;
using foundation::DateComponents;

namespace {

class CalendarTest : public Region {
 protected:
  static Date at(const char* shanghaiTime) {
    return *foundation::DateFormatter("yyyy-MM-dd HH:mm:ss").date(shanghaiTime);
  }
};

TEST_F(CalendarTest, ComponentsInTheCurrentZone) {
  EXPECT_EQ(Calendar::current().components(Date::since1970(kMarchFirst)),
            (DateComponents{2016, 3, 1, 10, 0, 0, 3}));
  EXPECT_EQ(Calendar::current().components(at("2016-03-01 00:30:05")),
            (DateComponents{2016, 3, 1, 0, 30, 5, 3}));
  EXPECT_EQ(Calendar("UTC").components(at("2016-03-01 00:30:05")),
            (DateComponents{2016, 2, 29, 16, 30, 5, 2}))
      << "still the last day of February in UTC";
  EXPECT_EQ(Calendar::current().components(at("2017-01-01 00:00:00")),
            (DateComponents{2017, 1, 1, 0, 0, 0, 1}));
}

TEST_F(CalendarTest, CurrentFollowsTheDefaultZone) {
  const Date march = Date::since1970(kMarchFirst);
  ASSERT_TRUE(foundation::setDefaultTimeZone("UTC"));
  EXPECT_EQ(Calendar::current().components(march).hour, 2);
}

TEST_F(CalendarTest, WholeYearsCountLikeBirthdays) {
  const struct {
    const char* from;
    const char* to;
    int years;
  } cases[] = {
      {"1990-03-01 00:00:00", "2016-03-01 10:00:00", 26},
      {"1990-03-02 00:00:00", "2016-03-01 10:00:00", 25},
      {"2015-03-02 00:00:00", "2016-03-01 10:00:00", 0},  // one year ago tomorrow
      {"2015-03-01 10:00:00", "2016-03-01 10:00:00", 1},
      {"2015-03-01 10:00:01", "2016-03-01 10:00:00", 0},
      {"2000-02-29 00:00:00", "2016-02-28 23:59:59", 15},
      {"2000-02-29 00:00:00", "2016-02-29 00:00:00", 16},
      {"2016-03-01 10:00:00", "2016-03-01 10:00:00", 0},
      {"2020-03-01 10:00:00", "2016-03-01 10:00:00", -4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    EXPECT_EQ(Calendar::current().wholeYears(at(c.from), at(c.to)), c.years);
  }
}

}  // namespace

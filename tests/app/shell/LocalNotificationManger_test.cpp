/*
 * Checks when reminders are scheduled, depending on the local hour at which registration happens.
 * Each test moves the virtual clock to a chosen time, registers, and then reads the shared
 * scheduler back as pairs of delay and keys. The caller's own reminder is listed after the day
 * reminders.
 */
#include "app/shell/LocalNotificationManger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/base/date.h"
#include "platform/foundation/calendar.h"
#include "platform/services/local_notifications.h"
#include "platform/testing/harness.h"

namespace {

// Moves the virtual clock forward to the next moment at that local time of day.
void moveToLocalTime(testkit::Harness& h, int hour, int minute) {
  const auto now = foundation::Calendar::current().components(foundation::Date::now());
  // From 09:15:30 to 08:00 this gives -75 * 60 - 30 = -4530 seconds; adding a day makes 81870,
  // which is 08:00 tomorrow. A delta of zero also moves a whole day, so the clock never stands
  // still.
  double delta = ((hour - now.hour) * 60.0 + (minute - now.minute)) * 60.0 - now.second;
  if (delta <= 0) delta += 86400;
  h.clock().advance(delta);
}

// (the seconds until it fires, its keys) for every scheduled reminder, in schedule order.
std::vector<std::pair<long, std::string>> reminders() {
  std::vector<std::pair<long, std::string>> out;
  for (const auto& reminder : services::LocalNotifications::shared().scheduled()) {
    std::string keys;
    for (const auto& [key, value] : reminder.userInfo.items()) keys += key + " ";
    // Rounded to whole seconds so that the lists can be compared exactly.
    out.emplace_back(std::lround(reminder.fireDate.timeIntervalSinceNow()), keys);
    EXPECT_EQ(reminder.alertBody, LocalNotificationManger::kReminderText);
    EXPECT_EQ(reminder.badge, 1);
  }
  return out;
}

TEST(LocalReminders, BeforeEightEverythingWaitsForTheMorningAndDayOneGoes) {
  testkit::Harness h;
  moveToLocalTime(h, 6, 30);
  LocalNotificationManger::registerLocalNotification(600, {{"KeyHouseID", "7"}});
  // Counted in whole hours, 8 - 6 = 2, so from 06:30 the caller's reminder falls at 08:30 and its
  // 600 seconds are not used. The day reminders shift by the same two hours.
  const long offset = 2 * 3600;
  EXPECT_EQ(reminders(), (std::vector<std::pair<long, std::string>>{
                             {offset + 3 * 86400, "KEY_GRADE_DAY_2 KeyLocationContent "},
                             {offset + 7 * 86400, "KEY_GRADE_DAY_3 KeyLocationContent "},
                             {offset, "KeyHouseID KeyLocationContent "},
                         }));
}

TEST(LocalReminders, FromEightOnTheCallersIntervalAndWholeDays) {
  testkit::Harness h;
  moveToLocalTime(h, 8, 0);
  LocalNotificationManger::registerLocalNotification(600, {{"KeyHouseID", "7"}});
  EXPECT_EQ(reminders(), (std::vector<std::pair<long, std::string>>{
                             {86400, "KEY_GRADE_DAY_1 KeyLocationContent "},
                             {3 * 86400, "KEY_GRADE_DAY_2 KeyLocationContent "},
                             {7 * 86400, "KEY_GRADE_DAY_3 KeyLocationContent "},
                             {600, "KeyHouseID KeyLocationContent "},
                         }));
  // Cancelling by key takes the first match only.
  LocalNotificationManger::registerDayLocalNotification();
  // The second registration added another day-one reminder, so there are two before this call and
  // one after it.
  LocalNotificationManger::cancelLocalNotificationWithKey("KEY_GRADE_DAY_1");
  int dayOne = 0;
  for (const auto& reminder : services::LocalNotifications::shared().scheduled()) {
    dayOne += reminder.userInfo.contains("KEY_GRADE_DAY_1") ? 1 : 0;
  }
  EXPECT_EQ(dayOne, 1);
}

}  // namespace

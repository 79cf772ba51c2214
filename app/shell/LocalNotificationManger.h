#pragma once

#include <string>

#include "platform/foundation/value.h"

// The local reminders of the house sign-in: the sign-in reminder of a house ("KeyHouseID") and
// the three day reminders ("KEY_GRADE_DAY_1" to "KEY_GRADE_DAY_3") that call the user back
// after one, three and seven days. Reminders never fire before 08:00: one due earlier in the
// day waits until then. The app delegate cancels them as they arrive. Main thread only.
class LocalNotificationManger {
 public:
  static constexpr const char* kReminderText = "快来签到，升级您的爱情公寓吧";
  static constexpr const char* kHouseIDKey = "KeyHouseID";
  static constexpr const char* kContentKey = "KeyLocationContent";
  static constexpr const char* kDayKeys[3] = {"KEY_GRADE_DAY_1", "KEY_GRADE_DAY_2", "KEY_GRADE_DAY_3"};

  // The day reminders, then one reminder `interval` seconds from now carrying `userInfo`; at
  // 07:59 or earlier it fires at 08:00 instead and the first day reminder is dropped.
  static void registerLocalNotification(double interval, const foundation::Value& userInfo);
  // The three day reminders, 1, 3 and 7 days from now (from today's 08:00 when it is earlier).
  static void registerDayLocalNotification();
  // Cancels the first scheduled local notification whose user info has a value under `key`;
  // later ones stay scheduled.
  static void cancelLocalNotificationWithKey(const std::string& key);
};

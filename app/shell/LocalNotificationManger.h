#pragma once

#include <string>

// The local reminders of the house sign-in. So far the clean-up the app delegate runs when a
// reminder arrives; scheduling comes with the reminders themselves. Main thread only.
class LocalNotificationManger {
 public:
  // Cancels the first scheduled local notification whose user info has a value under `key`;
  // later ones stay scheduled.
  static void cancelLocalNotificationWithKey(const std::string& key);
};

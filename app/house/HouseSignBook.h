#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/date.h"

// This device's sign-ins of a house today, kept in user defaults under the day key of
// AppGeneral::getCurrentDate followed by the house id: "COUNT" (successful sign-ins today) and
// "DATE" (the moment from which the next sign-in is allowed). A new day starts new keys.
// Also the house reminders that a sign-in or an upgrade sets anew. Main thread only.
class HouseSignBook {
 public:
  static constexpr std::int64_t kDailySignIns = 3;
  // Between two sign-ins of a house on this device.
  static constexpr double kSignInPause = 7200;

  static std::string countKey(const std::string& houseID);
  static std::string dateKey(const std::string& houseID);

  static std::int64_t signCount(const std::string& houseID);
  static std::optional<foundation::Date> nextSignDate(const std::string& houseID);

  // After a sign-in the server accepted: below the daily limit, counts it, stores the next
  // allowed moment and sets the reminders again (a sign-in reminder after the first and the
  // second of the day). At the limit nothing changes.
  static void recordSignIn(const std::string& houseID);
  // After an upgrade the server accepted: the day reminders again.
  static void recordUpgrade(const std::string& houseID);

  // Drops the house reminders that are set anew: the sign-in reminders of this house and the
  // day reminders. Other houses' sign-in reminders and other reminders of the app stay.
  static void cancelHouseReminders(const std::string& houseID);
};

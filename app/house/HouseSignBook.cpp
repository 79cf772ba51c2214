/*
 * Stores the day's sign-in count and the next allowed moment of a house in user defaults, and
 * renews the local reminders that go with them. Both keys begin with the current date, so there is
 * no reset step at midnight. Where recordSignIn and recordUpgrade register a reminder, they first
 * clear the old ones through cancelHouseReminders.
 */
#include "app/house/HouseSignBook.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/LocalNotificationManger.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/value.h"
#include "platform/services/local_notifications.h"

std::string HouseSignBook::countKey(const std::string& houseID) { return AppGeneral::getCurrentDate() + houseID + "COUNT"; }

std::string HouseSignBook::dateKey(const std::string& houseID) { return AppGeneral::getCurrentDate() + houseID + "DATE"; }

std::int64_t HouseSignBook::signCount(const std::string& houseID) {
  return foundation::UserDefaults::standard().integerFor(countKey(houseID));
}

std::optional<foundation::Date> HouseSignBook::nextSignDate(const std::string& houseID) {
  return foundation::UserDefaults::standard().dateFor(dateKey(houseID));
}

void HouseSignBook::recordSignIn(const std::string& houseID) {
  const std::int64_t count = signCount(houseID);
  if (count >= kDailySignIns) return;
  auto& defaults = foundation::UserDefaults::standard();
  // A sign-in at 10:00 stores 12:00, which is 7200 seconds later.
  defaults.set(dateKey(houseID), foundation::makeDate(foundation::Date::now().addingTimeInterval(kSignInPause)));
  defaults.set(countKey(houseID), count + 1);
  defaults.synchronize();
  // After the third there is no sign-in left today to remind of.
  if (count + 1 < kDailySignIns) {
    // Cancelling comes first: done after the registration, it would also remove the reminder just
    // set, which carries this house id.
    cancelHouseReminders(houseID);
    LocalNotificationManger::registerLocalNotification(kSignInPause,
                                                       foundation::Value{{LocalNotificationManger::kHouseIDKey, houseID}});
  }
}

void HouseSignBook::recordUpgrade(const std::string& houseID) {
  cancelHouseReminders(houseID);
  LocalNotificationManger::registerDayLocalNotification();
}

void HouseSignBook::cancelHouseReminders(const std::string& houseID) {
  auto& schedule = services::LocalNotifications::shared();
  for (const auto& reminder : schedule.scheduled()) {
    const auto& house = foundation::get(reminder.userInfo, LocalNotificationManger::kHouseIDKey);
    bool ours = !house.is_null() && foundation::textOf(house) == houseID;
    // Day reminders are matched by the presence of one of their keys alone, so they count as ours
    // whichever house was passed in.
    for (const char* key : LocalNotificationManger::kDayKeys) {
      ours = ours || !foundation::get(reminder.userInfo, key).is_null();
    }
    if (ours) schedule.cancel(reminder.id);
  }
}

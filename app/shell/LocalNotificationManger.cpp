#include "app/shell/LocalNotificationManger.h"

#include "platform/base/date.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/locale_defaults.h"
#include "platform/services/local_notifications.h"
#include "platform/ui/application.h"

namespace {

constexpr double kReminderHourSeconds = 3600;
constexpr int kReminderEarliestHour = 8;
constexpr double kReminderDaySeconds = 86400;

int reminderCurrentHour() { return foundation::Calendar::current().components(foundation::Date::now()).hour; }

void scheduleReminder(double interval, foundation::Value userInfo) {
  ui::Application::shared().registerUserNotificationSettings(
      ui::NotificationTypes::Alert | ui::NotificationTypes::Badge | ui::NotificationTypes::Sound);
  if (!userInfo.is_object()) userInfo = foundation::Value::object();
  userInfo[LocalNotificationManger::kContentKey] = LocalNotificationManger::kReminderText;
  services::LocalNotification reminder;
  reminder.fireDate = foundation::Date::now().addingTimeInterval(interval);
  reminder.timeZone = foundation::defaultTimeZone();
  reminder.alertBody = LocalNotificationManger::kReminderText;
  reminder.badge = 1;
  reminder.soundName = services::kDefaultSoundName;
  reminder.userInfo = std::move(userInfo);
  services::LocalNotifications::shared().schedule(std::move(reminder));
}

}  // namespace

void LocalNotificationManger::registerLocalNotification(double interval, const foundation::Value& userInfo) {
  registerDayLocalNotification();
  const int hour = reminderCurrentHour();
  if (hour < kReminderEarliestHour) {
    cancelLocalNotificationWithKey(kDayKeys[0]);
    interval = (kReminderEarliestHour - hour) * kReminderHourSeconds;
  }
  scheduleReminder(interval, userInfo);
}

void LocalNotificationManger::registerDayLocalNotification() {
  const int hour = reminderCurrentHour();
  const double waitForMorning = hour < kReminderEarliestHour ? (kReminderEarliestHour - hour) * kReminderHourSeconds : 0;
  const double days[3] = {1, 3, 7};
  const char* alerts[3] = {"DayAlert1", "DayAlert2", "DayAlert3"};
  for (int i = 0; i < 3; ++i) {
    scheduleReminder(days[i] * kReminderDaySeconds + waitForMorning, foundation::Value{{kDayKeys[i], alerts[i]}});
  }
}

void LocalNotificationManger::cancelLocalNotificationWithKey(const std::string& key) {
  auto& schedule = services::LocalNotifications::shared();
  for (const auto& notification : schedule.scheduled()) {
    if (!foundation::get(notification.userInfo, key).is_null()) {
      schedule.cancel(notification.id);
      return;
    }
  }
}

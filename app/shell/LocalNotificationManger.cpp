#include "app/shell/LocalNotificationManger.h"

#include "platform/foundation/value.h"
#include "platform/services/local_notifications.h"

void LocalNotificationManger::cancelLocalNotificationWithKey(const std::string& key) {
  auto& schedule = services::LocalNotifications::shared();
  for (const auto& notification : schedule.scheduled()) {
    if (!foundation::get(notification.userInfo, key).is_null()) {
      schedule.cancel(notification.id);
      return;
    }
  }
}

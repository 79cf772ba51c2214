#include "app/chat/MessageVC.h"

#include "app/shell/AppGeneral.h"
#include "platform/foundation/notification_center.h"

void MessageVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, "UPDATE_PUSH_STATE", [](const foundation::Notification& notification) {
        AppGeneral::sharedInstance()->setIsClosePush(foundation::boolValue(notification.object));
      });
  AppGeneral::addNotice();
}

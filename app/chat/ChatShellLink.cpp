#include "app/chat/ChatShellLink.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceChatHelper.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "platform/base/date.h"

std::string ChatShellLink::userName() { return DemoGlobalClass::sharedInstance()->userName(); }

// The client's delegate and the store of a remembered user; the login itself follows the
// application server's.
void ChatShellLink::didFinishLaunching(bool autoLogin) {
  QVDevice::sharedInstance()->setDelegate(DeviceDelegateHelper::sharedInstance());
  auto global = DemoGlobalClass::sharedInstance();
  global->setIsAutoLogin(autoLogin);
  if (autoLogin) DeviceDBHelper::sharedInstance()->openDataBasePath(global->userName());
}

void ChatShellLink::restoreDelegate() {
  if (auto device = QVDevice::current()) device->setDelegate(DeviceDelegateHelper::sharedInstance());
}

void ChatShellLink::didBecomeActive() { DeviceDelegateHelper::sharedInstance()->setPreDate(foundation::Date::now()); }

void ChatShellLink::didEnterBackground() {
  auto helper = DeviceDelegateHelper::sharedInstance();
  helper->setIsB2F(true);
  helper->setPreDate(std::nullopt);
}

void ChatShellLink::logIn() { DemoGlobalClass::logIn(); }

void ChatShellLink::logOut() { DemoGlobalClass::logOut(); }

bool ChatShellLink::hasUnreadMessages() {
  for (const auto& session : DeviceDBHelper::sharedInstance()->getMyCustomSession()) {
    if (session && session->unreadCount() != 0) return true;
  }
  return false;
}

std::shared_ptr<foundation::Object> ChatShellLink::sendTextMessage(const std::string& text, const std::string& to,
                                                                   const std::string& userData) {
  return DeviceChatHelper::sharedInstance()->sendTextMessage(text, to, userData);
}

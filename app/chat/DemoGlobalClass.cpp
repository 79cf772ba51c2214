#include "app/chat/DemoGlobalClass.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/foundation/shared.h"
#include "platform/foundation/user_defaults.h"

std::shared_ptr<DemoGlobalClass> DemoGlobalClass::sharedInstance() {
  return foundation::Shared<DemoGlobalClass>::instance();
}

std::string DemoGlobalClass::userName() const {
  return foundation::UserDefaults::standard().stringFor(kUserDefaultUsernameKey);
}

void DemoGlobalClass::logOut() {
  QVDevice::sharedInstance()->logout([](const QVError&) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.remove(kUserDefaultUsernameKey);
    defaults.synchronize();
  });
}

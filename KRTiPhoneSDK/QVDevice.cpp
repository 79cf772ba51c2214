#include "KRTiPhoneSDK/QVDevice.h"

#include "platform/foundation/shared.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/push.h"

std::shared_ptr<QVDevice> QVDevice::sharedInstance() { return foundation::Shared<QVDevice>::instance(); }

void QVDevice::application(ui::Application*, const std::string& deviceToken) {
  if (deviceToken.empty()) return;
  auto& defaults = foundation::UserDefaults::standard();
  defaults.set(kApplicationDeviceTokenKey, services::deviceTokenText(deviceToken));
  defaults.synchronize();
}

void QVDevice::logout(std::function<void(const QVError&)> completion) {
  if (completion) completion(QVError{kQVErrorCoreMissing, "the communication core does not exist"});
}

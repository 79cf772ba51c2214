#include "app/chat/DeviceDelegateHelper.h"

#include "platform/foundation/shared.h"

std::shared_ptr<DeviceDelegateHelper> DeviceDelegateHelper::sharedInstance() {
  return foundation::Shared<DeviceDelegateHelper>::instance();
}

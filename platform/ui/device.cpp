#include "platform/ui/device.h"

#include <cstdlib>

#include "platform/foundation/notification_center.h"

namespace ui {

Device& Device::current() {
  static Device device;
  return device;
}

double Device::systemVersionNumber() const { return std::strtod(systemVersion_.c_str(), nullptr); }

void Device::setOrientationForTest(DeviceOrientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  foundation::NotificationCenter::defaultCenter().post(notify::kDeviceOrientationDidChange);
}

}  // namespace ui

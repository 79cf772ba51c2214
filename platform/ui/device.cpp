#include "platform/ui/device.h"

#include <cstdlib>

namespace ui {

Device& Device::current() {
  static Device device;
  return device;
}

double Device::systemVersionNumber() const { return std::strtod(systemVersion_.c_str(), nullptr); }

}  // namespace ui

#include "platform/base/object.h"

#include <cstdio>

namespace foundation {

std::string Object::description() const {
  char text[64];
  std::snprintf(text, sizeof text, ": %p>", static_cast<const void*>(this));
  return std::string("<") + className() + text;
}

}  // namespace foundation

#include "platform/base/object.h"

#include <cstdio>

namespace foundation {

std::string Object::description() const {
  char text[64];
  std::snprintf(text, sizeof text, ": %p>", static_cast<const void*>(this));
  return std::string("<") + className() + text;
}

void Object::setAssociated(const void* key, std::any value) {
  for (auto it = associated_.begin(); it != associated_.end(); ++it) {
    if (it->first != key) continue;
    if (value.has_value()) {
      it->second = std::move(value);
    } else {
      associated_.erase(it);
    }
    return;
  }
  if (value.has_value()) associated_.emplace_back(key, std::move(value));
}

std::any Object::associated(const void* key) const {
  for (const auto& [stored, value] : associated_) {
    if (stored == key) return value;
  }
  return {};
}

}  // namespace foundation

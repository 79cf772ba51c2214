#pragma once

#include <any>

#include "platform/base/object.h"

// The key-value fallback of every object: a value set under a key that the object's class
// does not declare is kept on the object, and found again through the same key object
// (identity, not text). Setting an empty value removes it. The object's thread.
class aa {
 public:
  static void setValue(foundation::Object& object, std::any value, const void* key) {
    object.setAssociated(key, std::move(value));
  }
  // Empty when nothing is kept under the key.
  static std::any valueForUndefinedKey(const foundation::Object& object, const void* key) {
    return object.associated(key);
  }
};

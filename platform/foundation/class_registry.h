#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/object.h"

namespace foundation {

// Classes created by name: screens named in resource lists, classes named in archives.
// A class is found under the name its FOUNDATION_CLASS gives it.
//
// Static libraries lose self-registering static initialisers at link time, so every library
// that has such classes offers one explicit function, called by the app entry and by the test
// fixtures that need it:
//
//   void registerClasses() {
//     foundation::ClassRegistry::add<MessageVC>();
//     foundation::ClassRegistry::add<UserModel>();
//   }
//
// Thread-safe.
class ClassRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Object>()>;

  // A later registration of the same name replaces the earlier one.
  static void add(std::string name, Factory factory);
  template <class T>
  static void add() {
    add(T::staticClassName(), [] { return make<T>(); });
  }

  static bool contains(std::string_view name);

  // A new object of the named class (constructor, then didInit()); null for an unknown name.
  static std::shared_ptr<Object> create(std::string_view name);
  template <class T>
  static std::shared_ptr<T> create(std::string_view name) {
    return std::dynamic_pointer_cast<T>(create(name));
  }
};

}  // namespace foundation

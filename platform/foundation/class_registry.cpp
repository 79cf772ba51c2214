#include "platform/foundation/class_registry.h"

#include <map>
#include <mutex>

namespace foundation {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, ClassRegistry::Factory, std::less<>> factories;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

void ClassRegistry::add(std::string name, Factory factory) {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
  shared.factories[std::move(name)] = std::move(factory);
}

bool ClassRegistry::contains(std::string_view name) {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
  return shared.factories.find(name) != shared.factories.end();
}

std::shared_ptr<Object> ClassRegistry::create(std::string_view name) {
  Factory factory;
  {
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    const auto it = shared.factories.find(name);
    if (it == shared.factories.end()) return nullptr;
    factory = it->second;
  }
  // Outside the lock: a constructor may create or register other classes.
  return factory ? factory() : nullptr;
}

}  // namespace foundation

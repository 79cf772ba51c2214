#include "platform/services/remote_config.h"

#include "platform/foundation/shared.h"

namespace services {

RemoteConfig& RemoteConfig::shared() { return *foundation::Shared<RemoteConfig>::instance(); }

void RemoteConfig::update(std::string appKey) { appKey_ = std::move(appKey); }

std::string RemoteConfig::value(std::string_view name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? std::string() : found->second;
}

void RemoteConfig::set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }

}  // namespace services

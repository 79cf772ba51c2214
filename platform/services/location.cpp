#include "platform/services/location.h"

#include <algorithm>
#include <functional>

#include "platform/foundation/shared.h"

namespace services {

namespace {

// The managers that are updating, oldest start first.
struct UpdatingManagers {
  std::vector<std::weak_ptr<LocationManager>> managers;
};

std::vector<std::weak_ptr<LocationManager>>& updatingManagers() {
  return foundation::Shared<UpdatingManagers>::instance()->managers;
}

void forgetManager(const LocationManager* manager) {
  auto& managers = updatingManagers();
  std::erase_if(managers, [manager](const std::weak_ptr<LocationManager>& held) {
    auto locked = held.lock();
    return !locked || locked.get() == manager;
  });
}

void eachUpdating(const std::function<void(LocationManager&)>& report) {
  // A report may stop or start managers: go over a snapshot.
  std::vector<std::shared_ptr<LocationManager>> snapshot;
  for (const auto& held : updatingManagers()) {
    if (auto manager = held.lock()) snapshot.push_back(std::move(manager));
  }
  for (const auto& manager : snapshot) {
    if (manager->isUpdating()) report(*manager);
  }
}

}  // namespace

void LocationManager::requestWhenInUseAuthorization() { whenInUseRequested_ = true; }

void LocationManager::startUpdatingLocation() {
  if (updating_) return;
  updating_ = true;
  updatingManagers().push_back(weakSelf<LocationManager>());
}

void LocationManager::stopUpdatingLocation() {
  if (!updating_) return;
  updating_ = false;
  forgetManager(this);
}

void LocationManager::deliverFix(Coordinate coordinate) {
  eachUpdating([coordinate](LocationManager& manager) {
    if (auto delegate = manager.delegate_.lock()) delegate->didUpdateLocations(manager, {coordinate});
  });
}

void LocationManager::deliverFailure(int code) {
  eachUpdating([code](LocationManager& manager) {
    if (auto delegate = manager.delegate_.lock()) delegate->didFailWithError(manager, code);
  });
}

std::size_t LocationManager::updatingCount() {
  std::size_t count = 0;
  for (const auto& held : updatingManagers()) {
    if (auto manager = held.lock(); manager && manager->isUpdating()) ++count;
  }
  return count;
}

}  // namespace services

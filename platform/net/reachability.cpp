#include "platform/net/reachability.h"

#include <mutex>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"

namespace net {
namespace {

// The route and the monitors that report its changes; dropped with the shared instances.
struct ReachabilityRoute {
  std::mutex mutex;
  ReachabilityStatus status = ReachabilityStatus::ViaWiFi;
  std::vector<std::weak_ptr<Reachability>> notifying;
};

ReachabilityRoute& route() { return *foundation::Shared<ReachabilityRoute>::instance(); }

bool isMonitor(const std::weak_ptr<Reachability>& weak, const Reachability* monitor) {
  return weak.lock().get() == monitor;
}

void postChange(const std::weak_ptr<Reachability>& weak) {
  foundation::RunLoop::main().post([weak] {
    // A monitor stopped since the change has nothing more to say.
    if (auto monitor = weak.lock(); monitor && monitor->isNotifying()) {
      foundation::NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, {}, {}, monitor);
    }
  });
}

}  // namespace

std::shared_ptr<Reachability> Reachability::forInternetConnection() { return foundation::make<Reachability>(); }

ReachabilityStatus Reachability::currentStatus() const {
  auto& shared = route();
  std::lock_guard lock(shared.mutex);
  return shared.status;
}

void Reachability::startNotifier() {
  auto& shared = route();
  std::lock_guard lock(shared.mutex);
  std::erase_if(shared.notifying, [this](const auto& weak) { return weak.expired() || isMonitor(weak, this); });
  shared.notifying.push_back(weakSelf<Reachability>());
}

void Reachability::stopNotifier() {
  auto& shared = route();
  std::lock_guard lock(shared.mutex);
  std::erase_if(shared.notifying, [this](const auto& weak) { return weak.expired() || isMonitor(weak, this); });
}

bool Reachability::isNotifying() const {
  auto& shared = route();
  std::lock_guard lock(shared.mutex);
  for (const auto& weak : shared.notifying) {
    if (isMonitor(weak, this)) return true;
  }
  return false;
}

void Reachability::simulateStatus(ReachabilityStatus status) {
  std::vector<std::weak_ptr<Reachability>> notifying;
  {
    auto& shared = route();
    std::lock_guard lock(shared.mutex);
    shared.status = status;
    notifying = shared.notifying;
  }
  for (const auto& weak : notifying) postChange(weak);
}

}  // namespace net

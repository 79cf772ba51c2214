#include "platform/net/reachability_manager.h"

#include "platform/base/run_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"

namespace net {

std::shared_ptr<NetworkReachabilityManager> NetworkReachabilityManager::sharedManager() {
  return foundation::Shared<NetworkReachabilityManager>::instance();
}

NetworkReachabilityManager::~NetworkReachabilityManager() { stopMonitoring(); }

void NetworkReachabilityManager::startMonitoring() {
  stopMonitoring();
  monitor_ = Reachability::forInternetConnection();
  std::weak_ptr<NetworkReachabilityManager> weak = weakSelf<NetworkReachabilityManager>();
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, kReachabilityChangedNotification,
      [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->report();
      },
      monitor_.get());
  monitor_->startNotifier();
  // The first report tells the status the monitor starts with.
  foundation::RunLoop::main().post([weak] {
    if (auto self = weak.lock(); self && self->isMonitoring()) self->report();
  });
}

void NetworkReachabilityManager::stopMonitoring() {
  if (!monitor_) return;
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  monitor_->stopNotifier();
  monitor_ = nullptr;
}

NetworkReachabilityStatus NetworkReachabilityManager::networkReachabilityStatus() const {
  if (!monitor_) return NetworkReachabilityStatus::Unknown;
  switch (monitor_->currentStatus()) {
    case ReachabilityStatus::ViaWiFi:
      return NetworkReachabilityStatus::ViaWiFi;
    case ReachabilityStatus::ViaCellular:
      return NetworkReachabilityStatus::ViaWWAN;
    case ReachabilityStatus::NotReachable:
      return NetworkReachabilityStatus::NotReachable;
  }
  return NetworkReachabilityStatus::Unknown;
}

void NetworkReachabilityManager::report() {
  // A copy: the callback may install another one.
  const StatusBlock block = block_;
  if (block) block(networkReachabilityStatus());
}

}  // namespace net

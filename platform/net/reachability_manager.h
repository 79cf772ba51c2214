#pragma once

#include <functional>
#include <memory>

#include "platform/base/object.h"
#include "platform/net/reachability.h"

namespace net {

// The HTTP client's statuses of the route (the numbers are the client's).
enum class NetworkReachabilityStatus { Unknown = -1, NotReachable = 0, ViaWWAN = 1, ViaWiFi = 2 };

// The HTTP client's app-wide reachability monitor: once started it reports the current status
// right after the start (on the main loop) and every later change of the route, each to the
// status callback installed last. It runs until stopped; one instance per process. Main thread.
class NetworkReachabilityManager : public foundation::Object {
  FOUNDATION_CLASS(NetworkReachabilityManager)

 public:
  using StatusBlock = std::function<void(NetworkReachabilityStatus)>;

  static std::shared_ptr<NetworkReachabilityManager> sharedManager();
  ~NetworkReachabilityManager() override;

  void setReachabilityStatusChangeBlock(StatusBlock block) { block_ = std::move(block); }
  void startMonitoring();
  void stopMonitoring();
  bool isMonitoring() const { return monitor_ != nullptr; }
  NetworkReachabilityStatus networkReachabilityStatus() const;

 private:
  void report();

  std::shared_ptr<Reachability> monitor_;
  StatusBlock block_;
};

}  // namespace net

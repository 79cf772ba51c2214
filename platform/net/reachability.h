#pragma once

#include <memory>

#include "platform/base/object.h"

namespace net {

// How the device reaches the internet (the numbers are the system's).
enum class ReachabilityStatus { NotReachable = 1, ViaWiFi = 2, ViaCellular = 3 };

// Posted on the main loop by a started monitor when the route changes; the notification's
// sender is the monitor.
inline constexpr const char* kReachabilityChangedNotification = "ReachabilityChangedNotification";

// A monitor of the general route to the internet. The stand-in's route is one process-wide
// status, reachable over Wi-Fi until a test says otherwise. Monitors are made and started on
// the main thread; currentStatus() may be read from any thread.
class Reachability : public foundation::Object {
  FOUNDATION_CLASS(Reachability)

 public:
  static std::shared_ptr<Reachability> forInternetConnection();

  ReachabilityStatus currentStatus() const;
  // While started, every change of the route posts kReachabilityChangedNotification.
  void startNotifier();
  void stopNotifier();
  bool isNotifying() const;

  // Test side: the route changes to `status`; each started monitor posts its notice on the main
  // loop.
  static void simulateStatus(ReachabilityStatus status);
};

}  // namespace net

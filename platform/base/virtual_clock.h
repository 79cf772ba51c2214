#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/base/clock.h"

namespace foundation {

// Test time. It stands still until advance() moves it; advance() runs every entry that falls
// due on the way, on the calling thread, in due order, letting the main loop and the manual
// queues settle after each, so hours of timers pass in milliseconds.
// Threads blocked in sleepUntil() wake once the clock reaches their time, or at shutdown().
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double start);

  double now() const override;
  bool sleepUntil(double t) override;

  // Call from the main thread.
  void advance(double seconds);
  // Runs the main loop and the manual queues until neither has anything ready at this time.
  static std::size_t settle();
  // Frees every sleeper for good (teardown).
  void shutdown();

 private:
  void moveTo(double t);

  mutable std::mutex mutex_;
  std::condition_variable moved_;
  double now_;
  bool shutdown_ = false;
};

}  // namespace foundation

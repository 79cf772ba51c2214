#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/base/clock.h"

namespace foundation {

// Test time. It stands still until advance() moves it; advance() runs every entry that falls
// due on the way, on the calling thread, in due order, letting the main loop and the manual
// queues settle after each, so hours of timers pass in milliseconds.
// Threads blocked in sleepUntil() wake once the clock reaches their time, or at shutdown().
// The steady reading starts at 0 and moves only with advance(): code that mixes it up with the
// wall reading is off by decades.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double start);

  double now() const override;
  double steadyNow() const override;
  bool sleepUntil(double t) override;

  // Call from the main thread.
  void advance(double seconds);
  // Runs the main loop and the manual queues until neither has anything ready at this time.
  static std::size_t settle();
  // Frees every sleeper for good (teardown).
  void shutdown();
  // Sets the wall reading back (negative) or forward, as a change of the system's time does:
  // the steady reading stays, and nothing due runs. Sleepers whose time the wall reading
  // reaches wake.
  void stepWall(double seconds);

 private:
  void moveTo(double t);

  mutable std::mutex mutex_;
  std::condition_variable moved_;
  double now_;
  double steady_ = 0;
  bool shutdown_ = false;
};

}  // namespace foundation

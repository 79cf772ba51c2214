#pragma once

#include <memory>

namespace foundation {

// The one source of time for the whole process. Tests install a VirtualClock;
// everything else reads clock().now() rather than the system's time functions.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970-01-01 00:00 UTC. The system's time may be set back or forward.
  virtual double now() const = 0;
  // Seconds from an arbitrary origin, never set: what measures an interval, which a change of
  // the system's time must neither stretch nor cut. A clock that is never set may use now().
  virtual double steadyNow() const { return now(); }
  // Blocks the calling thread until now() >= t. False when the clock was shut down first.
  virtual bool sleepUntil(double t) = 0;
};

class SystemClock final : public Clock {
 public:
  double now() const override;
  double steadyNow() const override;
  bool sleepUntil(double t) override;
};

Clock& clock();
// Installs a clock for the whole process; null puts the system clock back. A replaced clock
// stays alive until exit, so that a thread still holding clock() never dangles.
void setClock(std::shared_ptr<Clock> clock);
bool usingSystemClock();

}  // namespace foundation

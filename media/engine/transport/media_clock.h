#pragma once

#include <ctime>
#include <memory>

namespace foundation {
class Clock;
}

namespace mediaengine {

// The steady clock media timing is read on: when packets arrived, when sound is played, how long
// a gap in a stream has been open. In real time it is the system's monotonic clock (the wall
// clock may be stepped), and a datagram arrived when the kernel stamped it, before any thread of
// the engine saw it: a late network thread does not make packets look late. A test steps a clock
// of its own instead, read at once as datagrams are taken in.
class MediaClock {
 public:
  // The monotonic clock.
  MediaClock() = default;
  // A test's clock; null: the monotonic clock.
  explicit MediaClock(std::shared_ptr<foundation::Clock> injected);
  // The process clock while a test has installed one of its own, else the monotonic clock.
  static MediaClock processClockInTests();

  double now() const;

  // One reading of the clocks for the datagrams taken in together.
  class Reading {
   public:
    // When a datagram stamped by the kernel at `received` (wall clock; zero: no stamp) arrived.
    double arrival(const timespec& received) const;

   private:
    friend class MediaClock;
    double now_ = 0.0;
    double wall_ = 0.0;
    bool stamps_ = false;  // kernel stamps are on the same time line as now_
  };
  Reading read() const;

 private:
  bool stepped() const;
  std::shared_ptr<foundation::Clock> injected_;
  bool followProcessClock_ = false;
};

}  // namespace mediaengine

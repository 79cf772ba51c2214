/*
 * Gives media code a steady time and turns kernel receive stamps, which are on the wall clock,
 * into that time. read takes both clocks together, and Reading::arrival then subtracts from now_
 * how long a datagram waited. With a stepped clock the stamps are ignored, as they lie on another
 * time line.
 */
#include "media/engine/transport/media_clock.h"

#include <utility>

#include "platform/base/clock.h"

namespace mediaengine {
namespace {

// A kernel stamp further back than this is no receive time (the wall clock was stepped).
constexpr double kLongestWaitSeconds = 2.0;

double secondsOf(clockid_t id) {
  timespec now{};
  clock_gettime(id, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

MediaClock::MediaClock(std::shared_ptr<foundation::Clock> injected) : injected_(std::move(injected)) {}

MediaClock MediaClock::processClockInTests() {
  MediaClock clock;
  clock.followProcessClock_ = true;
  return clock;
}

bool MediaClock::stepped() const {
  return injected_ || (followProcessClock_ && !foundation::usingSystemClock());
}

double MediaClock::now() const {
  if (injected_) return injected_->now();
  if (followProcessClock_ && !foundation::usingSystemClock()) return foundation::clock().now();
  return secondsOf(CLOCK_MONOTONIC);
}

MediaClock::Reading MediaClock::read() const {
  Reading reading;
  reading.now_ = now();
  reading.stamps_ = !stepped();
  if (reading.stamps_) reading.wall_ = secondsOf(CLOCK_REALTIME);
  return reading;
}

double MediaClock::Reading::arrival(const timespec& received) const {
  if (!stamps_ || (received.tv_sec == 0 && received.tv_nsec == 0)) return now_;
  const double stamp =
      static_cast<double>(received.tv_sec) + static_cast<double>(received.tv_nsec) * 1e-9;
  const double waited = wall_ - stamp;
  // A stamp in the future or too far back falls back to the time of reading. With wall_ 100.0 and
  // a stamp of 99.75, the arrival is 0.25 s before now_.
  if (waited < 0.0 || waited > kLongestWaitSeconds) return now_;
  return now_ - waited;
}

}  // namespace mediaengine

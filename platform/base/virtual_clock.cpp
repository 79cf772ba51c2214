#include "platform/base/virtual_clock.h"

#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"

namespace foundation {

VirtualClock::VirtualClock(double start) : now_(start) {}

double VirtualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

double VirtualClock::steadyNow() const {
  std::lock_guard lock(mutex_);
  return steady_;
}

bool VirtualClock::sleepUntil(double t) {
  std::unique_lock lock(mutex_);
  moved_.wait(lock, [&] { return shutdown_ || now_ >= t; });
  return now_ >= t;
}

void VirtualClock::moveTo(double t) {
  {
    std::lock_guard lock(mutex_);
    if (t > now_) {
      steady_ += t - now_;
      now_ = t;
    }
  }
  moved_.notify_all();
}

std::size_t VirtualClock::settle() {
  std::size_t total = 0;
  for (;;) {
    std::size_t ran = RunLoop::main().runUntilIdle();
    ran += dispatch::drainManual();
    if (ran == 0) return total;
    total += ran;
  }
}

void VirtualClock::advance(double seconds) {
  const double target = now() + (seconds > 0 ? seconds : 0);
  settle();
  for (;;) {
    auto due = RunLoop::main().nextDueTime();
    if (!due || *due > target) break;
    moveTo(*due);
    settle();
  }
  moveTo(target);
  settle();
}

void VirtualClock::stepWall(double seconds) {
  {
    std::lock_guard lock(mutex_);
    now_ += seconds;
  }
  moved_.notify_all();
}

void VirtualClock::shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
  }
  moved_.notify_all();
}

}  // namespace foundation

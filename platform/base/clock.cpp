#include "platform/base/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/date.h"

namespace foundation {
namespace {

std::mutex& clockMutex() {
  static std::mutex mutex;
  return mutex;
}

// Never destroyed: threads still running at exit (a core's workers) may read the time.
SystemClock& systemClock() {
  static SystemClock* const clock = new SystemClock;
  return *clock;
}

// Every clock ever installed, kept so that references handed out by clock() stay valid, also
// for threads that read the time while the process exits: never destroyed.
std::vector<std::shared_ptr<Clock>>& installedClocks() {
  static auto* const clocks = new std::vector<std::shared_ptr<Clock>>;
  return *clocks;
}

std::atomic<Clock*>& currentClock() {
  static std::atomic<Clock*> current{&systemClock()};
  return current;
}

}  // namespace

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::steadyNow() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool SystemClock::sleepUntil(double t) {
  const double delay = t - now();
  if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
  return true;
}

Clock& clock() { return *currentClock().load(std::memory_order_acquire); }

void setClock(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(clockMutex());
  if (!clock) {
    currentClock().store(&systemClock(), std::memory_order_release);
    return;
  }
  installedClocks().push_back(clock);
  currentClock().store(clock.get(), std::memory_order_release);
}

bool usingSystemClock() { return &clock() == &systemClock(); }

Date Date::now() { return Date{clock().now()}; }

double Date::timeIntervalSinceNow() const { return secondsSince1970 - clock().now(); }

}  // namespace foundation

#pragma once

#include <functional>
#include <memory>

#include "platform/base/date.h"
#include "platform/base/object.h"
#include "platform/base/run_loop.h"

namespace foundation {

// A timer on the run loop of the thread that scheduled it. The loop owns a scheduled timer
// (and through it the action and whatever the action holds) until invalidate().
// A repeating timer's next firing is its previous due time plus the interval, so it keeps
// its rhythm however late a firing runs. Belongs to its loop's thread.
class Timer : public Object {
  FOUNDATION_CLASS(Timer)

 public:
  using Action = std::function<void(Timer&)>;

  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Action action);

  Timer(double interval, bool repeats, Action action);
  ~Timer() override;

  // Runs the action now; a one-shot timer is invalidated by it, a repeating one keeps its schedule.
  void fire();
  void invalidate();
  bool isValid() const { return valid_; }
  double timeInterval() const { return interval_; }
  bool repeats() const { return repeats_; }
  Date fireDate() const { return Date{due_}; }
  // Moves the next firing; Date::distantFuture() parks the timer until moved again.
  void setFireDate(Date date);

 private:
  void schedule(double due);
  void onDue();

  double interval_;
  bool repeats_;
  Action action_;
  RunLoop* loop_ = nullptr;  // Not owned: a run loop outlives the timers it holds.
  TaskId task_ = 0;
  double due_ = 0;
  bool valid_ = true;
};

// Stops a repeating timer the app's way: parks its next firing, invalidates it and drops the
// reference, so nothing it holds outlives the stop. Null is fine.
void stopTimer(std::shared_ptr<Timer>& timer);

}  // namespace foundation

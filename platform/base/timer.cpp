#include "platform/base/timer.h"

#include "platform/base/clock.h"

namespace foundation {
namespace {

// A repeating timer needs some interval to keep time with; this is the smallest it gets.
constexpr double kMinimumRepeatInterval = 0.0001;

}  // namespace

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Action action) {
  auto timer = make<Timer>(interval, repeats, std::move(action));
  timer->loop_ = &RunLoop::current();
  timer->loop_->retainTimer(timer);
  timer->schedule(clock().now() + timer->interval_);
  return timer;
}

Timer::Timer(double interval, bool repeats, Action action)
    : interval_(repeats && interval < kMinimumRepeatInterval ? kMinimumRepeatInterval
                                                             : (interval > 0 ? interval : 0)),
      repeats_(repeats),
      action_(std::move(action)),
      due_(clock().now() + interval_) {}

Timer::~Timer() {
  if (loop_ && task_) loop_->cancel(task_);
}

void Timer::schedule(double due) {
  due_ = due;
  if (!loop_) return;
  if (task_) loop_->cancel(task_);
  task_ = 0;
  if (due >= Date::distantFuture().secondsSince1970) return;
  std::weak_ptr<Timer> weak = weakSelf<Timer>();
  task_ = loop_->postAt(due, [weak] {
    if (auto timer = weak.lock()) timer->onDue();
  });
}

void Timer::onDue() {
  task_ = 0;
  if (!valid_) return;
  if (repeats_) schedule(due_ + interval_);
  fire();
}

void Timer::fire() {
  if (!valid_) return;
  // Keep the timer alive while its action runs: the action may invalidate it.
  auto self = this->self<Timer>();
  Action action = action_;
  if (action) action(*this);
  if (!repeats_) invalidate();
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  if (loop_ && task_) loop_->cancel(task_);
  task_ = 0;
  Action released = std::move(action_);
  action_ = nullptr;
  if (loop_) loop_->releaseTimer(this);  // May drop the last owner of this timer.
}

void Timer::setFireDate(Date date) {
  if (!valid_) return;
  schedule(date.secondsSince1970);
}

void stopTimer(std::shared_ptr<Timer>& timer) {
  if (!timer) return;
  timer->setFireDate(Date::distantFuture());
  timer->invalidate();
  timer.reset();
}

}  // namespace foundation

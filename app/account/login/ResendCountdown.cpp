#include "app/account/login/ResendCountdown.h"

#include "platform/foundation/format.h"

void ResendCountdown::start() {
  foundation::stopTimer(timer_);
  secondsCount_ = kSeconds;
  // The timer is owned here and stopped by the destructor, so the plain pointer outlives it.
  timer_ = foundation::Timer::scheduled(kTick, true, [this](foundation::Timer&) { tick(); });
  if (auto button = button_.lock()) button->setUserInteractionEnabled(false);
}

void ResendCountdown::stop() {
  foundation::stopTimer(timer_);
  if (auto button = button_.lock()) {
    button->setUserInteractionEnabled(true);
    button->setTitle("重发");
  }
}

void ResendCountdown::tick() {
  --secondsCount_;
  if (secondsCount_ > 0) {
    if (auto button = button_.lock()) button->setTitle(foundation::format("重发(%ld)", static_cast<long>(secondsCount_)));
    return;
  }
  stop();
}

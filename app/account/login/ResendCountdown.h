#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/timer.h"
#include "platform/ui/button.h"

// The resend countdown of a get-code button: 91 one-second ticks during which the button does
// not react and reads "重发(90)" down to "重发(1)", then "重发" and it reacts again. Main
// thread only; the timer runs on the main run loop and ends with its owner.
class ResendCountdown {
 public:
  static constexpr std::int64_t kSeconds = 91;
  static constexpr double kTick = 1.0;

  explicit ResendCountdown(std::weak_ptr<ui::Button> button) : button_(std::move(button)) {}
  ~ResendCountdown() { foundation::stopTimer(timer_); }
  ResendCountdown(const ResendCountdown&) = delete;
  ResendCountdown& operator=(const ResendCountdown&) = delete;

  void start();
  // Ends the countdown at once: the button reacts again and reads "重发".
  void stop();
  // One second of the countdown.
  void tick();

  bool isCounting() const { return timer_ != nullptr; }
  std::int64_t secondsCount() const { return secondsCount_; }

 private:
  std::weak_ptr<ui::Button> button_;
  std::int64_t secondsCount_ = 0;
  std::shared_ptr<foundation::Timer> timer_;
};

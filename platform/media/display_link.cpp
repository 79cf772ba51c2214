/*
 * Calls the target from a repeating run-loop timer whose period is fixed when added: interval 2
 * gives 2/60 second, about 33 ms.
 */
#include "platform/media/display_link.h"

#include "platform/base/timer.h"

namespace media {

DisplayLink::~DisplayLink() { invalidate(); }

void DisplayLink::addToRunLoop() {
  if (timer_) return;
  // The callback holds its own copy, not a pointer to this object.
  auto target = target_;
  timer_ = foundation::Timer::scheduled(frameInterval_ / 60.0, true,
                                        [target](foundation::Timer&) { target(); });
}

void DisplayLink::invalidate() { foundation::stopTimer(timer_); }

}  // namespace media

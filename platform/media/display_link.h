#pragma once

#include <functional>
#include <memory>

namespace foundation {
class Timer;
}

// The screen's refresh ticks (60 a second) for a drawing target: every frameInterval-th
// refresh while added to the main run loop, counted by that loop's clock. Main thread only.
namespace media {

class DisplayLink {
 public:
  explicit DisplayLink(std::function<void()> target) : target_(std::move(target)) {}
  ~DisplayLink();
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  void setFrameInterval(int interval) { frameInterval_ = interval < 1 ? 1 : interval; }
  int frameInterval() const { return frameInterval_; }
  void addToRunLoop();
  void invalidate();
  bool isRunning() const { return static_cast<bool>(timer_); }

 private:
  std::function<void()> target_;
  int frameInterval_ = 1;
  std::shared_ptr<foundation::Timer> timer_;
};

}  // namespace media

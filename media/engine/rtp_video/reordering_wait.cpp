#include "media/engine/rtp_video/reordering_wait.h"

#include <algorithm>

namespace mediaengine {
namespace {

constexpr double kVideoClockRate = 90000.0;
constexpr double kMemorySeconds = 20.0;
// A step longer than this between two frames is a pause, no frame interval.
constexpr uint32_t kLongestStepTicks = 90000;

}  // namespace

void ReorderingWait::newFrame(uint32_t timestamp) {
  if (hasFrame_) {
    const uint32_t step = timestamp - lastFrame_;
    if (step > 0 && step <= kLongestStepTicks) {
      steps_[static_cast<size_t>(stepCount_ % static_cast<int>(steps_.size()))] = step;
      ++stepCount_;
      // The shortest step of late: a frame the sender skipped makes a step of two.
      const int count = std::min(stepCount_, static_cast<int>(steps_.size()));
      frameSeconds_ = *std::min_element(steps_.begin(), steps_.begin() + count) / kVideoClockRate;
    }
  }
  hasFrame_ = true;
  lastFrame_ = timestamp;
}

void ReorderingWait::reordered(double lateness, double now) {
  if (lateness < 0.0) return;
  observed_[static_cast<size_t>(next_)] = {now, lateness};
  next_ = (next_ + 1) % kRemembered;
  if (lateness >= largest_.lateness) largest_ = {now, lateness};
}

double ReorderingWait::seconds(double now) const {
  const double most = std::clamp(2.0 * frameSeconds_, kLeastSeconds, kMostSeconds);
  if (largest_.lateness >= 0.0 && now - largest_.at > kMemorySeconds) {
    largest_ = {};
    for (const Observation& seen : observed_)
      if (seen.lateness >= largest_.lateness && now - seen.at <= kMemorySeconds) largest_ = seen;
  }
  if (largest_.lateness < 0.0) return kLeastSeconds;
  return std::clamp(1.25 * largest_.lateness + 0.005, kLeastSeconds, most);
}

}  // namespace mediaengine

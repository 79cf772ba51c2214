#include "media/engine/audio_coding/time_window.h"

#include <algorithm>

namespace mediaengine {

int64_t TimeWindow::indexOf(int64_t at) const {
  // Rounded down also before time zero.
  return at >= 0 ? at / span_ : -((-at + span_ - 1) / span_);
}

int64_t TimeWindow::pick(int64_t a, int64_t b) const {
  return keep_ == Keep::kLeast ? std::min(a, b) : std::max(a, b);
}

void TimeWindow::add(int64_t at, int64_t value) {
  const int64_t index = indexOf(at);
  const auto slot = static_cast<size_t>(((index % kBuckets) + kBuckets) % kBuckets);
  Bucket& bucket = buckets_[slot];
  if (!bucket.used || bucket.index < index) {
    bucket = {true, index, value};
  } else if (bucket.index == index) {
    bucket.value = pick(bucket.value, value);
  }
  // Else the slot holds newer time already: the value is older than the window.
}

std::optional<int64_t> TimeWindow::over(int64_t now) const {
  const int64_t newest = indexOf(now);
  std::optional<int64_t> extreme;
  for (const Bucket& bucket : buckets_) {
    if (!bucket.used || bucket.index <= newest - kBuckets) continue;
    extreme = extreme ? pick(*extreme, bucket.value) : bucket.value;
  }
  return extreme;
}

}  // namespace mediaengine

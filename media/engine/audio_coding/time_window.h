#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace mediaengine {

// The least or the greatest value seen over the last stretch of time, kept in a fixed ring of
// buckets (a value leaves the window between kBuckets - 1 and kBuckets spans after it came):
// memory and work do not grow with how many values come.
class TimeWindow {
 public:
  static constexpr int kBuckets = 20;
  enum class Keep { kLeast, kGreatest };

  TimeWindow(Keep keep, int64_t span) : keep_(keep), span_(span) {}

  void add(int64_t at, int64_t value);
  // The extreme of the values within the window that ends at `now`; none when it holds none.
  std::optional<int64_t> over(int64_t now) const;
  void clear() { buckets_ = {}; }

 private:
  struct Bucket {
    bool used = false;
    int64_t index = 0;  // which span of time it holds
    int64_t value = 0;
  };
  int64_t indexOf(int64_t at) const;
  int64_t pick(int64_t a, int64_t b) const;

  Keep keep_;
  int64_t span_;
  std::array<Bucket, kBuckets> buckets_{};
};

}  // namespace mediaengine

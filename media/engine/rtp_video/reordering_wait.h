#pragma once

#include <array>
#include <cstdint>

namespace mediaengine {

// How long a gap in a video stream may be mere reordering before it counts as a loss: learnt
// from how late reordered packets have come (each measured from the arrival of the first packet
// above its gap), with a quarter and 5 ms to spare, at least 10 ms; and never more than two
// frame intervals (learnt from the stream's time stamps) or 250 ms. Streams that can be repaired
// (NACK) and streams that cannot learn alike: a stream that shows no reordering gives a loss up
// at once, asking for the packet or, without NACK, for a key frame, and one that reorders waits
// as long as its packets come late. What it learnt lasts 20 s; fixed memory: the largest
// lateness of that time and the last kRemembered observations.
class ReorderingWait {
 public:
  static constexpr double kLeastSeconds = 0.01;
  static constexpr double kMostSeconds = 0.25;
  static constexpr double kDefaultFrameSeconds = 1.0 / 15;
  static constexpr int kRemembered = 32;

  // A packet of a frame newer than any before it (time stamps at 90 kHz).
  void newFrame(uint32_t timestamp);
  // A packet came `lateness` seconds after the first packet above it, at `now`.
  void reordered(double lateness, double now);
  double seconds(double now) const;
  double frameSeconds() const { return frameSeconds_; }

 private:
  struct Observation {
    double at = 0.0;
    double lateness = -1.0;  // none yet
  };
  bool hasFrame_ = false;
  uint32_t lastFrame_ = 0;
  std::array<uint32_t, 16> steps_{};  // between new frames' time stamps, in ticks
  int stepCount_ = 0;
  double frameSeconds_ = kDefaultFrameSeconds;
  std::array<Observation, kRemembered> observed_{};
  int next_ = 0;
  // The largest of them, looked for again only once it is forgotten.
  mutable Observation largest_;
};

}  // namespace mediaengine

#pragma once

#include <cstdint>

// What a receiver counts of one RTP stream for its reports (RFC 3550, A.1, A.3, A.8): the
// highest sequence number with its wrap count, packets received, expected and lost, and the
// interarrival jitter in time stamp units.
namespace mediaengine {

class RtpReceptionStatistics {
 public:
  explicit RtpReceptionStatistics(int clockRate) : clockRate_(clockRate) {}

  void count(uint16_t sequence, uint32_t timestamp, double arrivalSeconds);
  bool started() const { return started_; }
  uint32_t extendedMax() const { return cycles_ + maxSequence_; }
  uint32_t expected() const { return started_ ? extendedMax() - baseSequence_ + 1 : 0; }
  uint32_t received() const { return received_; }
  // Never below 0: a packet that came twice does not make up for one that never came.
  uint32_t cumulativeLost() const;
  uint32_t jitter() const { return static_cast<uint32_t>(jitter_); }
  // The share lost since the previous call, in 256ths (256 when nothing came at all).
  uint16_t takeFractionLost();

 private:
  const int clockRate_;
  bool started_ = false;
  uint16_t baseSequence_ = 0;
  uint16_t maxSequence_ = 0;
  uint32_t cycles_ = 0;
  uint32_t received_ = 0;
  uint32_t expectedPrior_ = 0;
  uint32_t receivedPrior_ = 0;
  double jitter_ = 0.0;
  double lastTransit_ = 0.0;
  bool hasTransit_ = false;
};

}  // namespace mediaengine

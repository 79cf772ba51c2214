/*
 * Tracks sequence numbers, losses and jitter of one stream, fed by count and read out as totals
 * or, through takeFractionLost, as the loss since the last call.
 */
#include "media/engine/rtp_video/rtp_reception_statistics.h"

#include <cmath>

namespace mediaengine {

void RtpReceptionStatistics::count(uint16_t sequence, uint32_t timestamp, double arrivalSeconds) {
  if (!started_) {
    started_ = true;
    baseSequence_ = sequence;
    maxSequence_ = sequence;
  } else {
    // The difference wraps at 16 bits: from 65535 to 2 it is 3, so the packet is newer and a cycle
    // is added. A late or repeated packet leaves the maximum alone.
    const uint16_t delta = static_cast<uint16_t>(sequence - maxSequence_);
    if (delta != 0 && delta < 0x8000) {
      if (sequence < maxSequence_) cycles_ += 0x10000;
      maxSequence_ = sequence;
    }
  }
  ++received_;
  const double transit = arrivalSeconds * clockRate_ - timestamp;
  if (hasTransit_) {
    const double d = std::fabs(transit - lastTransit_);
    jitter_ += (d - jitter_) / 16.0;
  }
  lastTransit_ = transit;
  hasTransit_ = true;
}

uint32_t RtpReceptionStatistics::cumulativeLost() const {
  const uint32_t expect = expected();
  return expect > received_ ? expect - received_ : 0;
}

uint16_t RtpReceptionStatistics::takeFractionLost() {
  const uint32_t expect = expected();
  const uint32_t expectedInterval = expect - expectedPrior_;
  const uint32_t receivedInterval = received_ - receivedPrior_;
  expectedPrior_ = expect;
  receivedPrior_ = received_;
  if (expectedInterval == 0 || expectedInterval <= receivedInterval) return 0;
  // With 10 expected and 8 received in the interval, (2 << 8) / 10 gives 51.
  return static_cast<uint16_t>(((expectedInterval - receivedInterval) << 8) / expectedInterval);
}

}  // namespace mediaengine

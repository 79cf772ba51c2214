#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "media/engine/audio_coding/time_window.h"

namespace mediaengine {

// Received sound on its way to the loudspeaker, at 8 kHz: decoded samples placed by RTP time
// stamp and read 10 ms at a time from a play head that trails the packets by an adaptive delay.
//
// Packet arrivals and block play times are both read on the media clock (steady), so only the
// network moves the delay. A packet's transit is its arrival less its time stamp. The play head
// trails the play time by the transit of the late packets (the slowest of the last 2 s) and
// 10 ms more, and by at least 40 ms more than the quickest: packets that come early just wait
// in the buffer, and a packet is late only against the play head in force. The delay grows as
// soon as a packet comes later than it allows and shrinks back once none has for 2 s. A delay
// spike (a pause in arrivals, then packets more than 40 ms behind the quickest) is remembered
// longer: 10 s after a first one, twice their spacing (2 to 20 s) once spikes recur, so that the
// next spike of a pattern finds the delay raised; the packets that end a spike, coming at once
// in whatever order, are part of it and no new spike. The delay stays below 500 ms above the quickest packets, the
// sound held below a second ahead of the play head. Play times are smoothed (the earliest of the
// last 2 s, block for block), so a late tick does not make packets look early.
// The play head moves by a pitch period at a time, cross-faded, or by plain samples in silence,
// so that a change is not heard as a click: only by a period the sound matches, unless packets
// would otherwise come too late (growing) or the delay has been 15 ms too long for half a second
// (shrinking). To grow it moves back by a whole such period even when less is needed, trailing
// up to a period more than wanted, which is less than shrinking waits for; while the shortfall
// is within the late margin, it waits for sound that matches. Missing sound plays as silence;
// sound whose time has passed is dropped; a packet further ahead is a stray, or with a second
// that goes with it, the sender's clock jumping. Not thread-safe: the channel serialises every
// call.
class PlayoutBuffer {
 public:
  static constexpr int kBlockSamples = 80;       // 10 ms
  static constexpr int kMinDelaySamples = 320;   // 40 ms
  static constexpr int kMaxDelaySamples = 4000;  // 500 ms
  // Late packets are waited for this much more than they needed (10 ms).
  static constexpr int kLateMarginSamples = 80;
  static constexpr size_t kMaxHeldPackets = 256;

  // Forgets all sound and measurements: playout starts afresh.
  void reset();
  // A packet of sound reached the receiver at `arrival` (seconds on the media clock): how late
  // it came moves the delay. Resent packets are left out (they are late by design).
  void arrived(uint32_t timestamp, double arrival);
  // Places decoded sound; false when it came too late to play any of it (or is far off the stream
  // and not yet confirmed as the sender's clock jumping).
  bool insert(uint32_t timestamp, std::vector<int16_t> samples);
  // The next kBlockSamples samples, played at `playTime` (seconds on the media clock).
  void play(int16_t* block, double playTime);

  bool started() const { return started_; }
  // Samples until the sound of this time stamp is due (negative once it is being played); 0
  // before the first sound.
  int64_t samplesUntilDue(uint32_t timestamp) const;
  // How far the play head trails the quickest packets of late, and how far it should.
  int delayMs() const;
  int targetDelayMs() const;
  // Packets that came after their whole sound was due.
  uint64_t latePackets() const { return late_; }
  size_t heldPackets() const { return sound_.size(); }

 private:
  int64_t unwrap(uint32_t timestamp) const;
  int64_t samplesAt(double seconds);
  void forgetTransits();
  void rememberSpike(int64_t at, int64_t height);
  // The wanted lag of the play head behind the play time; none without measurements.
  std::optional<int64_t> wantedLag() const;
  // How many samples the play head moves back (grow > 0) or skips (shrink < 0) in this block.
  int64_t planMove();
  void read(int64_t from, int count, int16_t* out) const;

  std::map<int64_t, std::vector<int16_t>> sound_;  // by unwrapped time stamp
  bool started_ = false;
  int64_t playHead_ = 0;
  int64_t reference_ = 0;  // the last unwrapped time stamp seen, for unwrapping the next
  bool hasReference_ = false;
  std::optional<int64_t> jumpCandidate_;  // a far-off packet's time stamp, waiting for a second

  // Media clock times in samples, from the first time seen.
  std::optional<double> origin_;
  int64_t latest_ = 0;  // the latest time seen, arrival or play
  int64_t blocks_ = 0;  // blocks played since reset
  TimeWindow playOffsets_{TimeWindow::Keep::kLeast, 800};  // play time less blocks played
  int64_t playTime_ = 0;  // smoothed: when the next block plays

  TimeWindow quickest_{TimeWindow::Keep::kLeast, 800};   // transits, by arrival, 2 s
  TimeWindow slowest_{TimeWindow::Keep::kGreatest, 800};
  std::optional<int64_t> lastArrival_;
  std::optional<int64_t> pauseEndedAt_;  // the first arrival after the last pause
  std::optional<int64_t> lastSpikeAt_;   // when the last spike's pause ended
  std::optional<int64_t> spikeUntil_;
  int64_t spikeHeight_ = 0;  // above the quickest transit

  bool shrinking_ = false;
  int shrinkPause_ = 0;
  int shrinkWaited_ = 0;
  uint64_t late_ = 0;
};

}  // namespace mediaengine

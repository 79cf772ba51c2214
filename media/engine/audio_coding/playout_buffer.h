#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace mediaengine {

// Received sound on its way to the loudspeaker, at 8 kHz: decoded samples placed by RTP time
// stamp and read 10 ms at a time from a play head that trails the packets by an adaptive delay.
// The delay follows the spread of the packets' transit times (measured on the playout's own
// clock) over the last seconds: it grows as soon as a packet comes later than the delay allows,
// up to 200 ms, and shrinks back towards 40 ms once they come on time again. The play head moves
// by a pitch period at a time, cross-faded, or by plain samples in silence, so that a change is
// not heard as a click. Missing sound plays as silence; sound whose time has passed is dropped.
// Not thread-safe: the channel serialises every call.
class PlayoutBuffer {
 public:
  static constexpr int kBlockSamples = 80;       // 10 ms
  static constexpr int kMinDelaySamples = 320;   // 40 ms
  static constexpr int kMaxDelaySamples = 1600;  // 200 ms

  // Forgets all sound and measurements: playout starts afresh.
  void reset();
  // A packet of sound reached the receiver, before anything held it back: how late it came moves
  // the delay. Resent packets are left out (they are late by design).
  void arrived(uint32_t timestamp);
  // Places decoded sound; false when it came too late to play any of it (or is far off the stream
  // and not yet confirmed as the sender's clock jumping).
  bool insert(uint32_t timestamp, std::vector<int16_t> samples);
  // The next kBlockSamples samples.
  void play(int16_t* block);

  bool started() const { return started_; }
  // Samples until the sound of this time stamp is due (negative once it is being played); 0
  // before the first sound.
  int64_t samplesUntilDue(uint32_t timestamp) const;
  // How far the play head trails the quickest packets of late, and how far it should.
  int delayMs() const;
  int targetDelayMs() const;
  // Packets that came after their whole sound was due.
  uint64_t latePackets() const { return late_; }

 private:
  struct Transit {
    int64_t at;       // the playout clock at arrival
    int64_t samples;  // that clock less the packet's time stamp
  };
  int64_t unwrap(uint32_t timestamp) const;
  void forgetOldTransits();
  void forgetTransits();
  // The wanted lag of the play head behind the playout clock; none without measurements.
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
  int64_t clock_ = 0;                     // samples played since reset
  // Transit extremes over the window, oldest first: descending for the slowest, ascending for
  // the quickest.
  std::deque<Transit> slowest_, quickest_;
  std::optional<int64_t> lastQuickest_;
  // Packets that needed more than the least delay, and how long their memory lasts: twice their
  // spacing when they recur, so that regular spikes are remembered from one to the next.
  std::optional<int64_t> lastPeakAt_;
  int64_t window_ = 0;
  bool shrinking_ = false;
  int shrinkPause_ = 0;
  int shrinkWaited_ = 0;
  uint64_t late_ = 0;
};

}  // namespace mediaengine

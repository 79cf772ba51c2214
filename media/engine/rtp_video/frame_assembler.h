#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "media/engine/rtp_video/reordering_wait.h"

// Puts received video packets back in sequence order and hands out whole frames (from the
// packet after the previous frame's marker through the next marker), oldest first. Reports the
// numbers lost so that they can be asked for again. A frame that cannot be completed is
// dropped, never handed out damaged: skipToKeyFrame gives it up with what follows, and from
// then on only a key frame is handed out, then its successors.
//
// Networks reorder packets, also across frames, so a number missing is not yet lost: it counts
// as lost only once it has been missing (since the first packet above it came) for the
// reordering wait, which packets that filled gaps teach (ReorderingWait); a packet of a later
// frame coming meanwhile changes nothing. A packet that comes after its frame was given up
// teaches the wait all the same: it is how a wait too short shows.
namespace mediaengine {

struct AssembledPacket {
  uint32_t timestamp = 0;
  bool marker = false;
  bool frameStart = false;
  bool keyStart = false;  // a key frame begins here: nothing of it goes before
  // A key frame may begin here, unless what it needs went before it (an H.264 IDR slice behind
  // its parameter sets): taken as the start once nothing can still come before it.
  bool keyCandidate = false;
  // Asked for again: how late it comes tells nothing of reordering.
  bool requested = false;
  double arrival = 0.0;  // seconds, on the clock the caller passes as `now`
  std::vector<uint8_t> payload;
};

struct AssembledFrame {
  uint32_t timestamp = 0;
  bool key = false;  // one of its packets starts a key frame, or may
  std::vector<std::vector<uint8_t>> payloads;  // in sequence order
};

class FrameAssembler {
 public:
  static constexpr size_t kMaxHeldPackets = 2000;

  // A packet of a frame already handed out or given up is ignored. One that fills a gap teaches
  // the reordering wait how late it came, whether its frame is still held or not.
  void insert(uint16_t sequence, AssembledPacket packet);
  // A packet that filled a gap came `lateness` seconds after the first packet above it (found
  // by the caller: a packet both asked for and then seen twice).
  void reordered(double lateness, double now) { wait_.reordered(lateness, now); }
  double reorderingWait(double now) const { return wait_.seconds(now); }
  // When the gap this number falls in was first seen: the arrival of the first packet above it
  // (none remembered: now).
  double gapOpenedAt(uint16_t sequence, double now) const;
  // The next complete frame, if any. While waiting for a key frame, other frames are dropped,
  // and so are packets before the first key frame start once they can no longer be preceded by
  // one arriving out of order.
  bool pop(AssembledFrame& frame, double now);
  // Numbers missing between the first packet of the frame being assembled and the newest packet
  // received (at most `limit`); none while that frame's first packet is not known.
  std::vector<uint16_t> missing(size_t limit) const;
  // Those of them lost by now, lowest first (at most `limit`).
  std::vector<uint16_t> lost(size_t limit, double now) const;
  // The first packet (unwrapped sequence number) of the frame being assembled, when known.
  bool frameInProgress(int64_t& firstPacket) const;
  // Whether the frame being assembled waits for missing packets, or a key frame is needed.
  bool blocked() const { return needKeyFrame_ || !missing(1).empty(); }
  // Whether a key frame is needed: the stream began without one, or an unfinished frame was
  // given up.
  bool needsKeyFrame() const { return needKeyFrame_; }
  // Gives up the frame being assembled and every packet before the next key frame's start;
  // until a key frame is complete, nothing else is handed out.
  void skipToKeyFrame();
  bool waitingForKeyFrame() const { return waitingForKey_; }

 private:
  int64_t unwrap(uint16_t sequence) const;
  // Whether no packet can still come out of order before this one.
  bool settled(const AssembledPacket& packet, double now) const;
  // Numbers a new newest packet leapt over, and when it came; bit i of `came`: number from + i
  // came since. A leap longer than kLongestGap is no reordering; the last kRememberedGaps are
  // kept, whatever became of their frames.
  struct Gap {
    int64_t from = 0, to = 0;  // [from, to)
    double opened = 0.0;
    uint64_t came = 0;
  };
  static constexpr int64_t kLongestGap = 64;
  static constexpr size_t kRememberedGaps = 32;
  // The remembered gap holding this number; kRememberedGaps: none.
  size_t gapOf(int64_t at) const;
  // When the gap of this number opened, the first time the number comes; none after that, or
  // when no remembered gap holds it.
  std::optional<double> fillGap(int64_t at);
  std::map<int64_t, AssembledPacket> packets_;
  std::array<Gap, kRememberedGaps> gaps_{};
  size_t nextGap_ = 0;
  ReorderingWait wait_;
  bool started_ = false;
  int64_t newest_ = 0;     // unwrapped sequence of the newest packet
  uint32_t newestTimestamp_ = 0;  // and its time stamp
  bool hasNext_ = false;   // whether the first packet of the next frame is known
  int64_t next_ = 0;
  bool hasFloor_ = false;  // packets below the floor belong to frames handed out or given up
  int64_t floor_ = 0;
  bool waitingForKey_ = true;  // the stream must begin with a key frame
  bool needKeyFrame_ = false;  // frames were dropped for want of one
};

}  // namespace mediaengine

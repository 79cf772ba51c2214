#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Puts received video packets back in sequence order and hands out whole frames (from the
// packet after the previous frame's marker through the next marker), oldest first. Reports the
// numbers lost so that they can be asked for again. A frame that cannot be completed is
// dropped, never handed out damaged: skipToKeyFrame gives it up with what follows, and from
// then on only a key frame is handed out, then its successors.
//
// Networks reorder the packets of a burst, so a number missing is not yet lost: it counts as
// lost once a packet of a later frame than its own came (a frame's packets leave together, the
// next frame's a frame interval later), or once it has been missing for kReorderSeconds.
namespace mediaengine {

struct AssembledPacket {
  uint32_t timestamp = 0;
  bool marker = false;
  bool frameStart = false;
  bool keyStart = false;  // a key frame begins here: nothing of it goes before
  // A key frame may begin here, unless what it needs went before it (an H.264 IDR slice behind
  // its parameter sets): taken as the start once nothing can still come before it.
  bool keyCandidate = false;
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
  static constexpr double kReorderSeconds = 0.01;

  // A packet of a frame already handed out or given up is ignored.
  void insert(uint16_t sequence, AssembledPacket packet);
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
  std::map<int64_t, AssembledPacket> packets_;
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

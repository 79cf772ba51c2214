#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Puts received video packets back in sequence order and hands out whole frames (from the
// packet after the previous frame's marker through the next marker), oldest first. Reports the
// numbers still missing so that they can be asked for again, and can skip to the next key frame
// when waiting is pointless.
namespace mediaengine {

struct AssembledPacket {
  uint32_t timestamp = 0;
  bool marker = false;
  bool frameStart = false;
  bool keyStart = false;
  std::vector<uint8_t> payload;
};

struct AssembledFrame {
  uint32_t timestamp = 0;
  bool key = false;
  std::vector<std::vector<uint8_t>> payloads;  // in sequence order
};

class FrameAssembler {
 public:
  static constexpr size_t kMaxHeldPackets = 2000;

  // A packet already handed out or far too old is ignored.
  void insert(uint16_t sequence, AssembledPacket packet);
  // The next complete frame, if any. While waiting for a key frame, other frames are dropped.
  bool pop(AssembledFrame& frame);
  // Numbers between the next expected packet and the newest one received that are missing
  // (at most `limit`).
  std::vector<uint16_t> missing(size_t limit) const;
  // Whether newer packets wait behind a gap, or frames were dropped while waiting for a key
  // frame (one must be asked for).
  bool blocked() const;
  // Drops everything before the next key frame start; until one arrives, only a key frame is
  // handed out.
  void skipToKeyFrame();
  bool waitingForKeyFrame() const { return waitingForKey_; }

 private:
  int64_t unwrap(uint16_t sequence) const;
  std::map<int64_t, AssembledPacket> packets_;
  bool started_ = false;
  int64_t newest_ = 0;     // unwrapped sequence of the newest packet
  bool hasNext_ = false;   // whether the first packet of the next frame is known
  int64_t next_ = 0;
  bool waitingForKey_ = true;  // the stream must begin with a key frame
  bool droppedWhileWaiting_ = false;
};

}  // namespace mediaengine

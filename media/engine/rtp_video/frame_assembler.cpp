#include "media/engine/rtp_video/frame_assembler.h"

namespace mediaengine {

int64_t FrameAssembler::unwrap(uint16_t sequence) const {
  if (!started_) return sequence;
  const auto delta = static_cast<int16_t>(static_cast<uint16_t>(sequence - static_cast<uint16_t>(newest_)));
  return newest_ + delta;
}

void FrameAssembler::insert(uint16_t sequence, AssembledPacket packet) {
  const int64_t at = unwrap(sequence);
  if (hasFloor_ && at < floor_) return;  // handed out or given up already, or a late copy
  if (!started_ || at > newest_) newest_ = at;
  started_ = true;
  packets_.emplace(at, std::move(packet));
  while (packets_.size() > kMaxHeldPackets) packets_.erase(packets_.begin());
}

bool FrameAssembler::pop(AssembledFrame& frame) {
  for (;;) {
    if (!hasNext_) {
      // No frame boundary known: begin at the oldest frame start we hold (a key frame's, while
      // one is needed). What lies before it cannot be shown.
      auto it = packets_.begin();
      while (it != packets_.end() && !(waitingForKey_ ? it->second.keyStart : it->second.frameStart)) {
        needKeyFrame_ = needKeyFrame_ || waitingForKey_;
        it = packets_.erase(it);
      }
      if (it == packets_.end()) return false;
      next_ = it->first;
      hasNext_ = true;
    }
    auto first = packets_.find(next_);
    if (first == packets_.end()) return false;
    int64_t end = next_;
    for (auto it = first;; ++it, ++end) {
      if (it == packets_.end() || it->first != end) return false;  // a gap
      if (it->second.marker) break;
    }
    AssembledFrame built;
    built.timestamp = first->second.timestamp;
    built.key = first->second.keyStart;
    for (auto at = first; at != packets_.end() && at->first <= end;) {
      built.payloads.push_back(std::move(at->second.payload));
      at = packets_.erase(at);
    }
    next_ = end + 1;
    floor_ = next_;
    hasFloor_ = true;
    if (waitingForKey_ && !built.key) {
      needKeyFrame_ = true;
      continue;
    }
    waitingForKey_ = false;
    needKeyFrame_ = false;
    frame = std::move(built);
    return true;
  }
}

std::vector<uint16_t> FrameAssembler::missing(size_t limit) const {
  std::vector<uint16_t> numbers;
  if (!hasNext_) return numbers;
  for (int64_t at = next_; at < newest_ && numbers.size() < limit; ++at)
    if (!packets_.count(at)) numbers.push_back(static_cast<uint16_t>(at));
  return numbers;
}

bool FrameAssembler::frameInProgress(int64_t& firstPacket) const {
  if (!hasNext_) return false;
  firstPacket = next_;
  return true;
}

bool FrameAssembler::blocked() const { return needKeyFrame_ || !missing(1).empty(); }

void FrameAssembler::skipToKeyFrame() {
  waitingForKey_ = true;
  needKeyFrame_ = true;
  if (!hasNext_) return;  // nothing held: pop dropped all before a frame start
  // The frame in progress goes with everything up to the next key frame's start.
  auto it = packets_.begin();
  while (it != packets_.end() && (it->first <= next_ || !it->second.keyStart)) it = packets_.erase(it);
  floor_ = next_ + 1;
  hasFloor_ = true;
  hasNext_ = false;
}

}  // namespace mediaengine

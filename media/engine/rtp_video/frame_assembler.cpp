#include "media/engine/rtp_video/frame_assembler.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace mediaengine {
namespace {

bool timestampNewer(uint32_t timestamp, uint32_t than) {
  return static_cast<int32_t>(timestamp - than) > 0;
}

}  // namespace

int64_t FrameAssembler::unwrap(uint16_t sequence) const {
  if (!started_) return sequence;
  const auto delta = static_cast<int16_t>(static_cast<uint16_t>(sequence - static_cast<uint16_t>(newest_)));
  return newest_ + delta;
}

void FrameAssembler::insert(uint16_t sequence, AssembledPacket packet) {
  const int64_t at = unwrap(sequence);
  if (started_ && at < newest_) {
    const std::optional<double> opened = fillGap(at);
    if (opened && !packet.requested && *opened <= packet.arrival)
      wait_.reordered(packet.arrival - *opened, packet.arrival);
  }
  if (hasFloor_ && at < floor_) return;  // handed out or given up already, or a late copy
  if (hasNext_ && at < next_) return;    // before the frame chosen to begin with
  if (!started_ || at > newest_) {
    if (started_ && at - newest_ > 1 && at - newest_ - 1 <= kLongestGap) {
      gaps_[nextGap_] = {newest_ + 1, at, packet.arrival, 0};
      nextGap_ = (nextGap_ + 1) % kRememberedGaps;
    }
    if (!started_ || timestampNewer(packet.timestamp, newestTimestamp_)) wait_.newFrame(packet.timestamp);
    newest_ = at;
    newestTimestamp_ = packet.timestamp;
  }
  started_ = true;
  packets_.emplace(at, std::move(packet));
  while (packets_.size() > kMaxHeldPackets) packets_.erase(packets_.begin());
}

size_t FrameAssembler::gapOf(int64_t at) const {
  for (size_t i = 0; i < gaps_.size(); ++i)
    if (at >= gaps_[i].from && at < gaps_[i].to) return i;
  return kRememberedGaps;
}

std::optional<double> FrameAssembler::fillGap(int64_t at) {
  const size_t index = gapOf(at);
  if (index == kRememberedGaps) return std::nullopt;
  Gap& gap = gaps_[index];
  const uint64_t bit = uint64_t{1} << (at - gap.from);
  if (gap.came & bit) return std::nullopt;
  gap.came |= bit;
  return gap.opened;
}

double FrameAssembler::gapOpenedAt(uint16_t sequence, double now) const {
  const size_t index = gapOf(unwrap(sequence));
  return index == kRememberedGaps ? now : std::min(gaps_[index].opened, now);
}

bool FrameAssembler::settled(const AssembledPacket& packet, double now) const {
  return now - packet.arrival >= wait_.seconds(now);
}

bool FrameAssembler::pop(AssembledFrame& frame, double now) {
  for (;;) {
    if (!hasNext_) {
      // No frame boundary known: begin at the oldest frame start we hold (a key frame's, while
      // one is needed). What lies before it cannot be shown, once nothing can still come
      // before it.
      auto it = packets_.begin();
      while (it != packets_.end() && !(waitingForKey_ ? it->second.keyStart : it->second.frameStart)) {
        if (!settled(it->second, now)) return false;
        if (waitingForKey_ && it->second.keyCandidate) break;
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
    for (auto at = first; at != packets_.end() && at->first <= end;) {
      built.key = built.key || at->second.keyStart || at->second.keyCandidate;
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

std::vector<uint16_t> FrameAssembler::lost(size_t limit, double now) const {
  if (!hasNext_) return {};
  // From the newest packet down, each gap below a held packet: lost once it is known for
  // longer than the reordering wait (since the first arrival of a packet above it).
  double wait = -1.0;  // taken once a gap is found: most calls find none
  std::vector<std::pair<int64_t, int64_t>> gaps;  // [from, to), newest first
  double earliest = std::numeric_limits<double>::infinity();
  for (auto it = packets_.rbegin(); it != packets_.rend() && it->first >= next_; ++it) {
    earliest = std::min(earliest, it->second.arrival);
    const auto below = std::next(it);
    const bool heldBelow = below != packets_.rend() && below->first >= next_;
    const int64_t from = heldBelow ? below->first + 1 : next_;
    if (from == it->first) continue;
    if (wait < 0.0) wait = wait_.seconds(now);
    if (now - earliest >= wait) gaps.emplace_back(from, it->first);
  }
  std::vector<uint16_t> numbers;
  for (auto gap = gaps.rbegin(); gap != gaps.rend(); ++gap)
    for (int64_t at = gap->first; at < gap->second && numbers.size() < limit; ++at)
      numbers.push_back(static_cast<uint16_t>(at));
  return numbers;
}

bool FrameAssembler::frameInProgress(int64_t& firstPacket) const {
  if (!hasNext_) return false;
  firstPacket = next_;
  return true;
}

void FrameAssembler::skipToKeyFrame() {
  waitingForKey_ = true;
  needKeyFrame_ = true;
  if (!hasNext_) return;  // nothing begun: pop drops what lies before a key frame's start
  // The frame in progress goes; pop drops what follows up to the next key frame's start.
  packets_.erase(packets_.begin(), packets_.upper_bound(next_));
  floor_ = next_ + 1;
  hasFloor_ = true;
  hasNext_ = false;
}

}  // namespace mediaengine

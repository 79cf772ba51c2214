/*
 * Keeps recent packets in a map by sequence number, with a queue of the same numbers to tell which
 * is dropped first, and draws random stream values from one shared generator.
 */
#include "media/engine/rtp_video/rtp_packet_history.h"

#include <mutex>
#include <random>

namespace mediaengine {

void RtpPacketHistory::setCapacity(size_t capacity) {
  capacity_ = capacity;
  trim();
}

void RtpPacketHistory::store(uint16_t sequence, std::vector<uint8_t> packet) {
  const auto [entry, added] = packets_.insert_or_assign(sequence, std::move(packet));
  // A repeated number replaces the packet but keeps its place; queued twice, it would be erased
  // too early.
  if (added) order_.push_back(sequence);
  trim();
}

const std::vector<uint8_t>* RtpPacketHistory::find(uint16_t sequence) const {
  const auto found = packets_.find(sequence);
  return found == packets_.end() ? nullptr : &found->second;
}

void RtpPacketHistory::trim() {
  while (order_.size() > capacity_) {
    packets_.erase(order_.front());
    order_.pop_front();
  }
}

uint32_t randomRtpValue() {
  static std::mutex lock;
  static std::mt19937 random{std::random_device{}()};
  std::lock_guard guard(lock);
  return static_cast<uint32_t>(random());
}

}  // namespace mediaengine

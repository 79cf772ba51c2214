#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

// The sender's copies of its last RTP packets, as they went on the wire, so that those a peer
// asks for again with a generic NACK can be resent unchanged. Not thread-safe.
namespace mediaengine {

class RtpPacketHistory {
 public:
  // What a sender keeps while NACK is on, and while it is off.
  static constexpr size_t kPacketsWithNack = 1000;
  static constexpr size_t kPacketsWithoutNack = 200;

  explicit RtpPacketHistory(size_t capacity = kPacketsWithoutNack) : capacity_(capacity) {}

  // Drops the oldest packets beyond the new capacity.
  void setCapacity(size_t capacity);
  size_t capacity() const { return capacity_; }
  void store(uint16_t sequence, std::vector<uint8_t> packet);
  // The stored packet with that number, or null.
  const std::vector<uint8_t>* find(uint16_t sequence) const;
  size_t size() const { return packets_.size(); }

 private:
  void trim();
  size_t capacity_;
  std::map<uint16_t, std::vector<uint8_t>> packets_;
  std::deque<uint16_t> order_;  // oldest first
};

// A random value for a stream's SSRC and its first sequence number and time stamp: peers and
// middle boxes tell streams apart by them.
uint32_t randomRtpValue();

}  // namespace mediaengine

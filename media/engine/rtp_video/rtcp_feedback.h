#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// RTCP feedback of RFC 4585: generic NACK (transport layer, PT 205, FMT 1) and picture loss
// indication (payload specific, PT 206, FMT 1).
namespace mediaengine {

// Appends a 32-bit word in network order.
void appendRtcpWord(std::vector<uint8_t>& out, uint32_t value);
// Calls visit(packet, bytes) for each packet of a compound RTCP packet, in order; one that is no
// version 2 packet or runs past the end ends the walk.
void forEachRtcpPacket(const uint8_t* data, size_t length,
                       const std::function<void(const uint8_t* packet, size_t bytes)>& visit);

std::vector<uint8_t> buildRtcpPli(uint32_t senderSsrc, uint32_t mediaSsrc);
// Packs the numbers into PID + bitmask entries.
std::vector<uint8_t> buildRtcpNack(uint32_t senderSsrc, uint32_t mediaSsrc,
                                   const uint16_t* sequenceNumbers, size_t count);

struct RtcpFeedback {
  bool pli = false;
  std::vector<uint16_t> nacked;
};
// Walks a compound packet; what is not feedback is stepped over. A cut-short packet ends the
// walk with what was read so far.
RtcpFeedback parseRtcpFeedback(const uint8_t* data, size_t length);

}  // namespace mediaengine

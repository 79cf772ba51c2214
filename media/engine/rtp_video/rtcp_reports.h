#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// RTCP sender and receiver reports (RFC 3550, 6.4) with at most one report block, in a compound
// packet with the SDES CNAME that must come with them.
namespace mediaengine {

struct RtcpReportBlock {
  uint32_t ssrc = 0;  // the stream the block reports on
  uint8_t fractionLost = 0;
  int32_t cumulativeLost = 0;  // 24 bits on the wire
  uint32_t extendedMax = 0;
  uint32_t jitter = 0;
  uint32_t lastSenderReport = 0;     // middle 32 bits of the NTP time of that stream's last SR
  uint32_t delaySinceLastSender = 0;  // since that SR came, in 1/65536 s
};

struct RtcpSenderInfo {
  uint64_t ntpTime = 0;
  uint32_t rtpTimestamp = 0;
  uint32_t packets = 0;
  uint32_t octets = 0;
};

// An SR when sender is given, else an RR; block may be null.
std::vector<uint8_t> buildRtcpReport(uint32_t ssrc, const RtcpSenderInfo* sender,
                                     const RtcpReportBlock* block, std::string_view cname);

struct RtcpReports {
  bool senderReport = false;
  uint32_t senderSsrc = 0;
  uint64_t ntpTime = 0;  // of the sender report
  std::vector<RtcpReportBlock> blocks;
};
// Walks a compound packet; what is no report is stepped over, a cut-short packet ends the walk.
RtcpReports parseRtcpReports(const uint8_t* data, size_t length);

// NTP time (RFC 5905: seconds since 1900 in the high 32 bits) of a Unix time in seconds, and
// the middle 32 bits that reports quote.
uint64_t ntpTimeOf(double unixSeconds);
inline uint32_t ntpMiddle(uint64_t ntpTime) { return static_cast<uint32_t>(ntpTime >> 16); }
// The round trip in ms that a report block tells, arriving at that NTP time; -1 when the peer
// had no sender report of ours yet.
int roundTripMs(const RtcpReportBlock& block, uint64_t arrivalNtp);

}  // namespace mediaengine

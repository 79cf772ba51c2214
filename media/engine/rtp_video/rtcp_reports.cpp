/*
 * Builds and reads RTCP sender and receiver reports and derives the round trip from them. The
 * builder reserves four bytes for each packet's header, appends the body, and fills the header in
 * once the size is known. The parser lets forEachRtcpPacket split the compound packet and then
 * copies out the report blocks that fit in each piece. ntpTimeOf yields the 64-bit time format of
 * a sender report, whose middle 32 bits come back in a peer's block and let roundTripMs do its
 * sum.
 */
#include "media/engine/rtp_video/rtcp_reports.h"

#include <algorithm>
#include <cmath>

#include "media/engine/rtp_video/rtcp_feedback.h"

namespace mediaengine {
namespace {

constexpr uint8_t kRtcpSenderReport = 200;
constexpr uint8_t kRtcpReceiverReport = 201;
constexpr uint8_t kRtcpSourceDescription = 202;
constexpr uint8_t kSdesCname = 1;
constexpr uint64_t kNtpUnixOffset = 2208988800ull;  // seconds from 1900 to 1970
constexpr size_t kReportBlockBytes = 24;

uint32_t readWord(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void putHeader(std::vector<uint8_t>& out, size_t at, uint8_t count, uint8_t type) {
  // RTCP states the length in 32-bit words less one, so this must run after the packet is complete
  // and padded, and before the next one is appended. A receiver report with one block is 32 bytes,
  // which gives 7.
  const size_t words = (out.size() - at) / 4 - 1;
  out[at] = static_cast<uint8_t>(0x80 | count);
  out[at + 1] = type;
  out[at + 2] = static_cast<uint8_t>(words >> 8);
  out[at + 3] = static_cast<uint8_t>(words);
}

void putBlock(std::vector<uint8_t>& out, const RtcpReportBlock& block) {
  appendRtcpWord(out, block.ssrc);
  // Clamping comes before the mask: a loss of 0x800000 masked as it is would be read back as
  // -0x800000.
  const int32_t lost = std::clamp<int32_t>(block.cumulativeLost, -0x800000, 0x7FFFFF);
  appendRtcpWord(out, (uint32_t{block.fractionLost} << 24) | (static_cast<uint32_t>(lost) & 0xFFFFFF));
  appendRtcpWord(out, block.extendedMax);
  appendRtcpWord(out, block.jitter);
  appendRtcpWord(out, block.lastSenderReport);
  appendRtcpWord(out, block.delaySinceLastSender);
}

RtcpReportBlock readBlock(const uint8_t* p) {
  RtcpReportBlock block;
  block.ssrc = readWord(p);
  block.fractionLost = p[4];
  uint32_t lost = readWord(p + 4) & 0xFFFFFF;
  // The sign bit is copied into the top byte, so 0xFFFFFF on the wire becomes -1.
  if (lost & 0x800000) lost |= 0xFF000000;  // 24-bit two's complement
  block.cumulativeLost = static_cast<int32_t>(lost);
  block.extendedMax = readWord(p + 8);
  block.jitter = readWord(p + 12);
  block.lastSenderReport = readWord(p + 16);
  block.delaySinceLastSender = readWord(p + 20);
  return block;
}

}  // namespace

std::vector<uint8_t> buildRtcpReport(uint32_t ssrc, const RtcpSenderInfo* sender,
                                     const RtcpReportBlock* block, std::string_view cname) {
  std::vector<uint8_t> out(4, 0);
  appendRtcpWord(out, ssrc);
  if (sender) {
    appendRtcpWord(out, static_cast<uint32_t>(sender->ntpTime >> 32));
    appendRtcpWord(out, static_cast<uint32_t>(sender->ntpTime));
    appendRtcpWord(out, sender->rtpTimestamp);
    appendRtcpWord(out, sender->packets);
    appendRtcpWord(out, sender->octets);
  }
  if (block) putBlock(out, *block);
  putHeader(out, 0, block ? 1 : 0, sender ? kRtcpSenderReport : kRtcpReceiverReport);

  const size_t sdes = out.size();
  out.resize(out.size() + 4, 0);
  appendRtcpWord(out, ssrc);
  // The SDES item has a one-byte length field, so a longer name is cut to 255 bytes.
  const size_t length = std::min<size_t>(cname.size(), 255);
  out.push_back(kSdesCname);
  out.push_back(static_cast<uint8_t>(length));
  out.insert(out.end(), cname.begin(), cname.begin() + static_cast<long>(length));
  out.push_back(0);  // end of the item list, then zeros to the next word
  while (out.size() % 4) out.push_back(0);
  putHeader(out, sdes, 1, kRtcpSourceDescription);
  return out;
}

RtcpReports parseRtcpReports(const uint8_t* data, size_t length) {
  RtcpReports reports;
  forEachRtcpPacket(data, length, [&](const uint8_t* p, size_t bytes) {
    const size_t count = p[0] & 0x1F;
    size_t blocksAt = 0;
    // 28 bytes are the header, the SSRC and 20 bytes of sender info. A shorter report leaves
    // blocksAt at 0, which also keeps the loop below from running.
    if (p[1] == kRtcpSenderReport && bytes >= 28) {
      reports.senderReport = true;
      reports.senderSsrc = readWord(p + 4);
      reports.ntpTime = (uint64_t{readWord(p + 8)} << 32) | readWord(p + 12);
      blocksAt = 28;
    } else if (p[1] == kRtcpReceiverReport && bytes >= 8) {
      blocksAt = 8;
    }
    // The block count is only what the header claims; a block that would run past the packet's end
    // is not read.
    for (size_t i = 0; blocksAt && i < count && blocksAt + (i + 1) * kReportBlockBytes <= bytes; ++i)
      reports.blocks.push_back(readBlock(p + blocksAt + i * kReportBlockBytes));
  });
  return reports;
}

uint64_t ntpTimeOf(double unixSeconds) {
  const double seconds = std::floor(unixSeconds);
  // The part of a second is scaled to 2^32 units: 0.5 s becomes 2147483648.
  const auto fraction = static_cast<uint64_t>((unixSeconds - seconds) * 4294967296.0);
  return ((static_cast<uint64_t>(seconds) + kNtpUnixOffset) << 32) | (fraction & 0xFFFFFFFFull);
}

int roundTripMs(const RtcpReportBlock& block, uint64_t arrivalNtp) {
  if (block.lastSenderReport == 0) return -1;
  // Unsigned subtraction stays right when the 16-bit seconds wrap between report and arrival. With
  // arrival 0x30000, report 0x10000 and delay 0x18000, 0x8000 units remain, which is half a second
  // and comes out as 500 ms.
  const uint32_t units = ntpMiddle(arrivalNtp) - block.lastSenderReport - block.delaySinceLastSender;
  if (units > 0x80000000u) return 0;  // clocks a hair apart: no measurable round trip
  // A measured round trip is never reported as 0 (loopback takes well under a millisecond).
  return std::max(1, static_cast<int>((uint64_t{units} * 1000 + 32768) >> 16));
}

}  // namespace mediaengine

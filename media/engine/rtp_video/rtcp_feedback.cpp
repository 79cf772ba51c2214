/*
 * Builds and reads RTCP feedback messages: picture loss indications and generic NACKs. Both
 * builders share one twelve-byte header, and parsing walks a buffer of back-to-back packets,
 * merging what they report into one result. Nothing is kept between calls.
 */
#include "media/engine/rtp_video/rtcp_feedback.h"

namespace mediaengine {
namespace {

constexpr uint8_t kRtcpTransportFeedback = 205;
constexpr uint8_t kRtcpPayloadFeedback = 206;
constexpr uint8_t kRtcpFeedbackFormat = 1;

std::vector<uint8_t> rtcpFeedbackHeader(uint8_t type, size_t words, uint32_t sender,
                                        uint32_t media) {
  // The length field counts 32-bit words less one: the twelve header bytes give 2, and each NACK
  // entry adds one.
  std::vector<uint8_t> out = {static_cast<uint8_t>(0x80 | kRtcpFeedbackFormat), type,
                              static_cast<uint8_t>(words >> 8), static_cast<uint8_t>(words)};
  appendRtcpWord(out, sender);
  appendRtcpWord(out, media);
  return out;
}

}  // namespace

void appendRtcpWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (24 - 8 * i)));
}

std::vector<uint8_t> buildRtcpPli(uint32_t senderSsrc, uint32_t mediaSsrc) {
  return rtcpFeedbackHeader(kRtcpPayloadFeedback, 2, senderSsrc, mediaSsrc);
}

std::vector<uint8_t> buildRtcpNack(uint32_t senderSsrc, uint32_t mediaSsrc,
                                   const uint16_t* numbers, size_t count) {
  std::vector<uint32_t> entries;
  for (size_t i = 0; i < count;) {
    const uint16_t pid = numbers[i++];
    uint16_t mask = 0;
    while (i < count) {
      // The difference wraps at 16 bits, so 0 after 65535 is distance 1. From 100, 101, 103 the
      // entry is pid 100 with mask 0x0005; a repeat of pid, a lower number or one over 16 ahead
      // opens the next entry.
      const uint16_t distance = static_cast<uint16_t>(numbers[i] - pid);
      if (distance == 0 || distance > 16) break;
      mask = static_cast<uint16_t>(mask | (1u << (distance - 1)));
      ++i;
    }
    entries.push_back((uint32_t{pid} << 16) | mask);
  }
  auto out = rtcpFeedbackHeader(kRtcpTransportFeedback, 2 + entries.size(), senderSsrc, mediaSsrc);
  for (const uint32_t entry : entries) appendRtcpWord(out, entry);
  return out;
}

void forEachRtcpPacket(const uint8_t* data, size_t length,
                       const std::function<void(const uint8_t* packet, size_t bytes)>& visit) {
  size_t offset = 0;
  while (data && offset + 4 <= length) {
    const uint8_t* p = data + offset;
    if ((p[0] >> 6) != 2) break;
    // At least 4 even for a zero length field, so the walk advances at each step.
    const size_t bytes = 4 * (((static_cast<size_t>(p[2]) << 8) | p[3]) + 1);
    // A packet cut short ends the walk; those before it have been visited already.
    if (offset + bytes > length) break;
    visit(p, bytes);
    offset += bytes;
  }
}

RtcpFeedback parseRtcpFeedback(const uint8_t* data, size_t length) {
  RtcpFeedback feedback;
  forEachRtcpPacket(data, length, [&](const uint8_t* p, size_t bytes) {
    const uint8_t format = p[0] & 0x1F;
    if (p[1] == kRtcpPayloadFeedback && format == kRtcpFeedbackFormat && bytes >= 12)
      feedback.pli = true;
    if (p[1] != kRtcpTransportFeedback || format != kRtcpFeedbackFormat) return;
    // Entries follow the twelve header bytes; a shorter packet yields none.
    for (size_t at = 12; at + 4 <= bytes; at += 4) {
      const uint16_t pid = static_cast<uint16_t>((p[at] << 8) | p[at + 1]);
      const uint16_t mask = static_cast<uint16_t>((p[at + 2] << 8) | p[at + 3]);
      feedback.nacked.push_back(pid);
      for (int bit = 0; bit < 16; ++bit)
        if (mask & (1u << bit)) feedback.nacked.push_back(static_cast<uint16_t>(pid + bit + 1));
    }
  });
  return feedback;
}

}  // namespace mediaengine

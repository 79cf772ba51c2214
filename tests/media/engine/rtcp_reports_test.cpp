/*
 * Checks the RTCP report builder against its parser, and the round trip worked out from a report
 * block. Reports are built to bytes and parsed again, whole and cut at each shorter length that
 * cannot hold the block. Times are 64-bit NTP values, of which a block carries only the middle 32
 * bits, so its delays count in 1/65536 s.
 */
#include "media/engine/rtp_video/rtcp_reports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/engine/rtp_video/rtcp_feedback.h"

namespace mediaengine {
namespace {

// The fields all differ, so two swapped in building or parsing would show. The extended maximum
// 0x00010005 is sequence number 5 after one wrap, and the delay 0x8000 is half a second.
RtcpReportBlock sampleBlock() {
  RtcpReportBlock block;
  block.ssrc = 0x11223344;
  block.fractionLost = 26;
  block.cumulativeLost = -2;  // duplicates can make it negative
  block.extendedMax = 0x00010005;
  block.jitter = 90;
  block.lastSenderReport = 0xABCD1234;
  block.delaySinceLastSender = 0x8000;
  return block;
}

TEST(RtcpReports, ASenderReportWithItsBlockReadsBackAsBuilt) {
  RtcpSenderInfo sender{ntpTimeOf(1'700'000'000.5), 123456, 42, 4200};
  const RtcpReportBlock block = sampleBlock();
  const auto bytes = buildRtcpReport(0xCAFE, &sender, &block, "video-51966");
  // RTCP gives a packet's length in 32-bit words, so the name's text has to be padded; the second
  // byte is the packet type, 200 for a sender report and 201 for a receiver report.
  ASSERT_EQ(bytes.size() % 4, 0u);
  EXPECT_EQ(bytes[1], 200);
  const RtcpReports read = parseRtcpReports(bytes.data(), bytes.size());
  EXPECT_TRUE(read.senderReport);
  EXPECT_EQ(read.senderSsrc, 0xCAFEu);
  EXPECT_EQ(read.ntpTime, sender.ntpTime);
  ASSERT_EQ(read.blocks.size(), 1u);
  const RtcpReportBlock& got = read.blocks[0];
  EXPECT_EQ(got.ssrc, block.ssrc);
  EXPECT_EQ(got.fractionLost, block.fractionLost);
  EXPECT_EQ(got.cumulativeLost, -2);
  EXPECT_EQ(got.extendedMax, block.extendedMax);
  EXPECT_EQ(got.jitter, block.jitter);
  EXPECT_EQ(got.lastSenderReport, block.lastSenderReport);
  EXPECT_EQ(got.delaySinceLastSender, block.delaySinceLastSender);
  EXPECT_FALSE(parseRtcpFeedback(bytes.data(), bytes.size()).pli) << "no feedback inside";
}

TEST(RtcpReports, AReceiverReportWithoutBlockAndCutShortPackets) {
  const auto bytes = buildRtcpReport(7, nullptr, nullptr, "x");
  EXPECT_EQ(bytes[1], 201);
  const RtcpReports read = parseRtcpReports(bytes.data(), bytes.size());
  EXPECT_FALSE(read.senderReport);
  EXPECT_TRUE(read.blocks.empty());

  const RtcpReportBlock block = sampleBlock();
  const auto withBlock = buildRtcpReport(7, nullptr, &block, "x");
  // The header with the sender's SSRC takes 8 bytes and the block 24, so each length from 0 to 31
  // cuts the block short.
  for (size_t length = 0; length < 8 + 24; ++length)
    EXPECT_TRUE(parseRtcpReports(withBlock.data(), length).blocks.empty()) << length;
  EXPECT_EQ(parseRtcpReports(withBlock.data(), withBlock.size()).blocks.size(), 1u);
}

TEST(RtcpReports, TheRoundTripIsTheArrivalLessTheSendTimeLessTheDelay) {
  const uint64_t sent = ntpTimeOf(1'700'000'000.0);
  RtcpReportBlock block;
  block.lastSenderReport = ntpMiddle(sent);
  block.delaySinceLastSender = 65536 / 2;  // held half a second at the peer
  // The report comes back 580 ms after the send and was held for 500 ms, which leaves 80. With no
  // time left over, the next check gets 1 instead of 0.
  EXPECT_EQ(roundTripMs(block, ntpTimeOf(1'700'000'000.0 + 0.5 + 0.080)), 80);
  EXPECT_EQ(roundTripMs(block, ntpTimeOf(1'700'000'000.5)), 1) << "never reported as none";
  block.lastSenderReport = 0;
  EXPECT_EQ(roundTripMs(block, ntpTimeOf(1'700'000'001.0)), -1) << "no SR of ours reached the peer";
}

}  // namespace
}  // namespace mediaengine

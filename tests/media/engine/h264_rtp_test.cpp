/*
 * Checks both directions of H.264 over RTP: NAL units are split into payloads of at most 1400
 * bytes, and payloads are turned back into a byte stream with start codes and emulation bytes.
 * Several tests feed the packetizer's output straight to the parser, while others use hand-written
 * bytes to reach aggregates, damage and lost starts. The parser holds an unfinished fragmented
 * unit between calls, so fragments must go to the same parser in order. The last table covers the
 * functions that classify a raw payload without a parser.
 */
#include "media/engine/rtp_video/h264_rtp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace mediaengine {
namespace {

struct SentPayload {
  std::vector<uint8_t> bytes;
  bool marker = false;
};

// Filler bytes run from 0x10 to 0xD7, so no emulation byte is needed unless a test writes zeros
// itself. The size must be at least 1 for the header: 0x65 is an IDR slice, 0x41 a non-IDR one.
std::vector<uint8_t> nalOfSize(size_t size, uint8_t header = 0x65) {
  std::vector<uint8_t> nal(size);
  nal[0] = header;
  for (size_t i = 1; i < size; ++i) nal[i] = static_cast<uint8_t>(0x10 + i % 200);
  return nal;
}

// Collects what the callback receives, copying the bytes so that the result does not depend on the
// packetizer's buffer after the call.
std::vector<SentPayload> packetizeOne(const std::vector<uint8_t>& nal, bool last) {
  H264Packetizer packetizer;
  std::vector<SentPayload> sent;
  packetizer.packetize(nal.data(), nal.size(), last, [&](const uint8_t* p, size_t n, bool m) {
    sent.push_back({std::vector<uint8_t>(p, p + n), m});
  });
  return sent;
}

std::vector<uint8_t> withStartCode(const std::vector<uint8_t>& nal) {
  std::vector<uint8_t> out = {0, 0, 0, 1};
  out.insert(out.end(), nal.begin(), nal.end());
  return out;
}

class H264PacketSizes : public ::testing::TestWithParam<size_t> {};

TEST_P(H264PacketSizes, SplitsAndParsesBack) {
  const size_t size = GetParam();
  const auto nal = nalOfSize(size);
  const auto sent = packetizeOne(nal, true);
  // A fragment spends 2 of its 1400 bytes on headers, and the NAL header byte is not sent as data,
  // so the count is (size - 1) / 1398 rounded up. For 2798 that is 2797 bytes in pieces of 1398,
  // 1398 and 1.
  const size_t expected = size <= 1400 ? 1 : (size - 1 + 1397) / 1398;
  ASSERT_EQ(sent.size(), expected);
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_LE(sent[i].bytes.size(), 1400u);
    EXPECT_EQ(sent[i].marker, i + 1 == sent.size());
    if (size > 1400) {
      // The indicator keeps the importance bits of the NAL header and takes type 28: 0x60 | 0x1C =
      // 0x7C. The original type 5 moves to the low bits of the second byte, from which the parser
      // rebuilds the header.
      EXPECT_EQ(sent[i].bytes[0], (0x65 & 0x60) | 28);
      EXPECT_EQ((sent[i].bytes[1] & 0x80) != 0, i == 0) << "S only on the first piece";
      EXPECT_EQ((sent[i].bytes[1] & 0x40) != 0, i + 1 == sent.size()) << "E only on the last";
      EXPECT_EQ(sent[i].bytes[1] & 0x1F, 5);
      if (i + 1 < sent.size()) {
        EXPECT_EQ(sent[i].bytes.size(), 1400u);
      }
    }
  }
  H264RtpParser parser;
  H264Unit unit;
  bool produced = false;
  for (size_t i = 0; i < sent.size(); ++i) {
    produced = parser.parse(sent[i].bytes.data(), sent[i].bytes.size(), unit);
    // Nothing is handed out before the last fragment, so a caller never sees part of a unit.
    EXPECT_EQ(produced, i + 1 == sent.size());
  }
  ASSERT_TRUE(produced);
  EXPECT_EQ(unit.bytes, withStartCode(nal));
  EXPECT_TRUE(unit.key);
  // nalType tells how the unit travelled: a fragmented one reports 28 although the NAL unit inside
  // is of type 5.
  EXPECT_EQ(unit.nalType, size > 1400 ? 28 : 5);
}

// The sizes sit on the edges: units no longer than the three-byte tail that goes unescaped and one
// just above it, the largest single payload and the smallest split one, and pieces around the
// second boundary.
INSTANTIATE_TEST_SUITE_P(NalSizes, H264PacketSizes,
                         ::testing::Values(1, 3, 4, 1400, 1401, 2798, 2799, 5000));

TEST(H264Packetizer, MarkerOnlyOnThePicturesLastPayload) {
  const auto big = nalOfSize(3000, 0x41);
  EXPECT_FALSE(packetizeOne(big, false).back().marker);
  const auto small = nalOfSize(10, 0x41);
  EXPECT_FALSE(packetizeOne(small, false)[0].marker);
  EXPECT_TRUE(packetizeOne(small, true)[0].marker);
}

TEST(H264Packetizer, FragmentsOf1401BytesAre1398And2) {
  const auto sent = packetizeOne(nalOfSize(1401), true);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes.size(), 2u + 1398u);
  EXPECT_EQ(sent[1].bytes.size(), 2u + 2u);
}

TEST(H264RtpParser, InsertsEmulationBytesButLeavesTheLastThree) {
  // The first 0, 0, 1 gets a 3 before the 1, and 0, 0, 0 gets one before its third zero. The
  // closing 0, 0, 2 would need one too, but it is the last three bytes.
  const std::vector<uint8_t> nal = {0x41, 0x9A, 0, 0, 1, 0x22, 0, 0, 0, 0x33, 0, 0, 2};
  H264RtpParser parser;
  H264Unit unit;
  ASSERT_TRUE(parser.parse(nal.data(), nal.size(), unit));
  const std::vector<uint8_t> expected = {0, 0, 0, 1, 0x41, 0x9A, 0, 0, 3, 1, 0x22,
                                         0, 0, 3, 0, 0x33, 0, 0, 2};
  EXPECT_EQ(unit.bytes, expected);
}

TEST(H264RtpParser, EscapesAsAByteByByteWriterDoes) {
  // The writer the byte stream must match: an emulation byte wherever two zero bytes are
  // followed by a byte below 3, the last three bytes as they are.
  auto byteByByte = [](const std::vector<uint8_t>& nal) {
    std::vector<uint8_t> out = {0, 0, 0, 1, nal[0]};
    int zeros = 0;
    // The subtraction is unsigned, so a unit needs at least 3 bytes here; the rounds below use 4
    // to 43.
    for (size_t i = 1; i < nal.size() - 3; ++i) {
      // The count cannot pass 2: a third zero is itself below 3, so it triggers the insertion and
      // starts a new run.
      if (zeros == 2 && nal[i] < 3) {
        out.push_back(3);
        zeros = 0;
      }
      out.push_back(nal[i]);
      zeros = nal[i] == 0 ? zeros + 1 : 0;
    }
    out.insert(out.end(), nal.end() - 3, nal.end());
    return out;
  };
  // The fixed seed gives the same 500 inputs on each run, so a failing round can be repeated.
  uint32_t seed = 7;
  for (int round = 0; round < 500; ++round) {
    std::vector<uint8_t> nal(4 + round % 40);
    nal[0] = 0x41;
    for (size_t i = 1; i < nal.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      nal[i] = static_cast<uint8_t>((seed >> 16) % 5);  // mostly zeros and small bytes
    }
    std::vector<uint8_t> out;
    appendH264ByteStream(nal.data(), nal.size(), out);
    ASSERT_EQ(out, byteByByte(nal)) << "round " << round;
  }
}

TEST(H264RtpParser, EscapesAcrossFuAFragments) {
  auto nal = nalOfSize(2000, 0x41);
  // The first fragment carries nal[1] to nal[1398], so it ends with one zero and the second begins
  // with 0, 1. The parser has to remember the run of zeros across the calls to put the 3 before
  // the 1.
  nal[1398] = 0;
  nal[1399] = 0;
  nal[1400] = 1;  // the escape straddles the two fragments
  const auto sent = packetizeOne(nal, true);
  H264RtpParser parser;
  H264Unit unit;
  parser.parse(sent[0].bytes.data(), sent[0].bytes.size(), unit);
  ASSERT_TRUE(parser.parse(sent[1].bytes.data(), sent[1].bytes.size(), unit));
  EXPECT_EQ(unit.bytes.size(), 4 + nal.size() + 1);
  EXPECT_EQ(unit.bytes[4 + 1400], 3);
}

TEST(H264RtpParser, StapAGivesEachUnitBehindAStartCode) {
  // Behind the type byte 24, each unit has a two-byte big-endian size: 3 bytes of SPS, then 2
  // bytes of PPS. The sizes are dropped and start codes take their place.
  const std::vector<uint8_t> stap = {24, 0, 3, 0x67, 0x42, 0x00, 0, 2, 0x68, 0xCE};
  H264RtpParser parser;
  H264Unit unit;
  ASSERT_TRUE(parser.parse(stap.data(), stap.size(), unit));
  const std::vector<uint8_t> expected = {0, 0, 0, 1, 0x67, 0x42, 0x00, 0, 0, 0, 1, 0x68, 0xCE};
  EXPECT_EQ(unit.bytes, expected);
  EXPECT_TRUE(unit.key);
  EXPECT_TRUE(h264ReceiveHeader(unit).firstPacket);
}

TEST(H264RtpParser, MalformedPayloadsAreDropped) {
  const std::vector<std::vector<uint8_t>> cases = {
      {24, 0, 9, 0x67, 0x42},  // unit runs past the end
      {24, 0, 1, 0x67, 0},     // size field cut off
      {28},                    // FU-A without its header
      {28, 0x05, 1, 2},        // middle fragment without a start
      {28, 0x45, 1, 2},        // end fragment without a start
  };
  // A fresh parser for each case keeps fragment state from leaking between them. In the second
  // case the first unit is whole, yet it is not handed out either, because the aggregate as a
  // whole is malformed.
  for (const auto& payload : cases) {
    H264RtpParser parser;
    H264Unit unit;
    EXPECT_FALSE(parser.parse(payload.data(), payload.size(), unit));
    EXPECT_TRUE(unit.bytes.empty());
  }
}

TEST(H264RtpParser, ANewStartDropsTheUnfinishedUnit) {
  H264RtpParser parser;
  H264Unit unit;
  // In the second byte 0x80 marks a start and 0x40 an end. startA opens a type 5 unit and startB a
  // type 1 unit, so the finished header is 0x60 | 1 = 0x61, and neither 0xAA nor the key flag of
  // the abandoned unit survives.
  const std::vector<uint8_t> startA = {0x7C, 0x85, 0xAA};
  const std::vector<uint8_t> startB = {0x7C, 0x81, 0xBB, 0xBC};
  const std::vector<uint8_t> end = {0x7C, 0x41, 0xCC, 0xCD};
  EXPECT_FALSE(parser.parse(startA.data(), startA.size(), unit));
  EXPECT_FALSE(parser.parse(startB.data(), startB.size(), unit));
  ASSERT_TRUE(parser.parse(end.data(), end.size(), unit));
  const std::vector<uint8_t> expected = {0, 0, 0, 1, 0x61, 0xBB, 0xBC, 0xCC, 0xCD};
  EXPECT_EQ(unit.bytes, expected);
  EXPECT_FALSE(unit.key);
  EXPECT_TRUE(h264ReceiveHeader(unit).fromFuA);
}

TEST(H264ReceiveHeader, FirstPacketFlag) {
  H264RtpParser parser;
  H264Unit unit;
  // A slice header begins with the number of its first macroblock, where a leading 1 bit codes
  // zero. 0x9A has that bit, so the slice opens the picture; 0x1A does not. Parameter sets have no
  // such field, and the SPS counts as first.
  const std::vector<uint8_t> firstSlice = {0x41, 0x9A, 0x11, 0x22};
  const std::vector<uint8_t> laterSlice = {0x41, 0x1A, 0x11, 0x22};
  const std::vector<uint8_t> sps = {0x67, 0x42, 0x00, 0x1E};
  ASSERT_TRUE(parser.parse(firstSlice.data(), firstSlice.size(), unit));
  EXPECT_TRUE(h264ReceiveHeader(unit).firstPacket);
  EXPECT_EQ(h264ReceiveHeader(unit).frameType, 4);
  ASSERT_TRUE(parser.parse(laterSlice.data(), laterSlice.size(), unit));
  EXPECT_FALSE(h264ReceiveHeader(unit).firstPacket);
  ASSERT_TRUE(parser.parse(sps.data(), sps.size(), unit));
  EXPECT_TRUE(h264ReceiveHeader(unit).firstPacket);
  EXPECT_EQ(h264ReceiveHeader(unit).frameType, 3);
}

TEST(H264PayloadStart, KeyFramesAreFoundWhereverTheSenderPutsTheirSpsOrIdr) {
  // The three answers grow stricter: in each row startsKey implies mayStartKey, which implies
  // picture. An IDR slice alone just may start a key frame, since its parameter sets can have gone
  // in an earlier packet. With a delimiter in front it is certain, because a delimiter opens the
  // access unit.
  const struct {
    const char* what;
    std::vector<uint8_t> payload;
    bool picture, mayStartKey, startsKey;
  } cases[] = {
      {"SPS alone", {0x67, 0x42, 0x00, 0x1E}, true, true, true},
      {"PPS alone", {0x68, 0xCE, 0x38, 0x80}, true, false, false},
      {"delimiter alone", {0x09, 0xF0}, true, false, false},
      {"IDR, first slice", {0x65, 0x88, 0x84}, true, true, false},
      {"IDR, a later slice", {0x65, 0x08, 0x84}, false, false, false},
      {"delta, first slice", {0x41, 0x9A, 0x11}, true, false, false},
      {"STAP-A: SPS, PPS", {24, 0, 2, 0x67, 0x42, 0, 2, 0x68, 0xCE}, true, true, true},
      {"STAP-A: delimiter, SPS, PPS",
       {24, 0, 2, 0x09, 0xF0, 0, 2, 0x67, 0x42, 0, 2, 0x68, 0xCE}, true, true, true},
      {"STAP-A: delimiter, SEI, IDR",
       {24, 0, 2, 0x09, 0xF0, 0, 2, 0x06, 0x05, 0, 2, 0x65, 0x88}, true, true, true},
      {"STAP-A: SEI, IDR", {24, 0, 2, 0x06, 0x05, 0, 2, 0x65, 0x88}, true, true, false},
      {"STAP-A: delimiter, delta slice", {24, 0, 2, 0x09, 0xF0, 0, 2, 0x41, 0x9A}, true, false, false},
      {"STAP-A: a later IDR slice first", {24, 0, 2, 0x65, 0x08, 0, 2, 0x67, 0x42}, false, false, false},
      {"STAP-A cut short", {24, 0, 2, 0x09, 0xF0, 0, 9, 0x67, 0x42}, false, false, false},
      {"FU-A start of an IDR", {0x7C, 0x85, 0x88, 0x84}, true, true, false},
      {"FU-A start of a later IDR slice", {0x7C, 0x85, 0x08, 0x84}, false, false, false},
      {"FU-A end of an IDR", {0x7C, 0x45, 0x88, 0x84}, false, false, false},
      {"FU-A start of a delta", {0x5C, 0x81, 0x9A, 0x11}, true, false, false},
  };
  // In an aggregate the order counts: a later IDR slice ahead of an SPS gives false three times,
  // and so does a cut-off aggregate with a readable delimiter. For FU-A the slice data begins at
  // the third byte, so 0x88 opens a picture and 0x08 does not, and a fragment without the start
  // bit gives false throughout.
  for (const auto& c : cases) {
    EXPECT_EQ(h264PayloadStartsPicture(c.payload.data(), c.payload.size()), c.picture) << c.what;
    EXPECT_EQ(h264PayloadMayStartKeyFrame(c.payload.data(), c.payload.size()), c.mayStartKey) << c.what;
    EXPECT_EQ(h264PayloadStartsKeyFrame(c.payload.data(), c.payload.size()), c.startsKey) << c.what;
  }
}

}  // namespace
}  // namespace mediaengine

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/engine/rtp_video/frame_assembler.h"

namespace {

// One packet of a frame; a key frame's first packet is its key start.
mediaengine::AssembledPacket piece(uint32_t timestamp, bool start, bool key, bool marker) {
  mediaengine::AssembledPacket packet;
  packet.timestamp = timestamp;
  packet.marker = marker;
  packet.frameStart = start;
  packet.keyStart = key && start;
  packet.payload = {1, 2, 3};
  return packet;
}

// One packet that is a whole frame.
mediaengine::AssembledPacket wholeFramePacket(uint32_t timestamp, bool key) {
  return piece(timestamp, true, key, true);
}

// A stream begun as a sender begins it: its key frame, then a delta frame. Whether both came out.
bool beganWithKeyFrame(mediaengine::FrameAssembler& assembler) {
  mediaengine::AssembledFrame frame;
  assembler.insert(0, wholeFramePacket(0, true));
  assembler.insert(1, wholeFramePacket(3000, false));
  return assembler.pop(frame) && assembler.pop(frame);
}

TEST(FrameAssembler, AReceiverThatMissedTheKeyFrameWantsOneUntilItComes) {
  mediaengine::FrameAssembler assembler;
  mediaengine::AssembledFrame frame;
  EXPECT_FALSE(assembler.blocked()) << "nothing received yet";

  // Joined mid-stream: the frames after the sender's key frame cannot be decoded.
  for (uint16_t sequence = 10; sequence < 13; ++sequence) {
    assembler.insert(sequence, wholeFramePacket(sequence * 3000u, false));
    EXPECT_FALSE(assembler.pop(frame));
  }
  EXPECT_TRUE(assembler.blocked());
  assembler.skipToKeyFrame();
  EXPECT_TRUE(assembler.blocked()) << "still nothing to show";

  assembler.insert(13, wholeFramePacket(39000, true));
  ASSERT_TRUE(assembler.pop(frame));
  EXPECT_TRUE(frame.key);
  EXPECT_FALSE(assembler.blocked());
}

TEST(FrameAssembler, AStreamThatBeginsWithItsKeyFrameNeedsNothing) {
  mediaengine::FrameAssembler assembler;
  ASSERT_TRUE(beganWithKeyFrame(assembler));
  EXPECT_FALSE(assembler.blocked());
}

TEST(FrameAssembler, APacketMissingFromTheFirstKeyFrameIsAskedFor) {
  mediaengine::FrameAssembler assembler;
  mediaengine::AssembledFrame frame;
  assembler.insert(100, piece(0, true, true, false));
  assembler.insert(102, piece(0, false, true, true));
  EXPECT_FALSE(assembler.pop(frame));
  EXPECT_TRUE(assembler.waitingForKeyFrame());
  EXPECT_TRUE(assembler.blocked());
  EXPECT_EQ(assembler.missing(10), std::vector<uint16_t>{101});
  assembler.insert(101, piece(0, false, true, false));
  ASSERT_TRUE(assembler.pop(frame));
  EXPECT_TRUE(frame.key);
  EXPECT_EQ(frame.payloads.size(), 3u);
}

TEST(FrameAssembler, AKeyFrameThatCannotBeFinishedIsGivenUpForTheNextWholeOne) {
  mediaengine::FrameAssembler assembler;
  mediaengine::AssembledFrame frame;
  ASSERT_TRUE(beganWithKeyFrame(assembler));
  // A second key frame loses its middle packet; a delta frame follows it.
  assembler.insert(2, piece(6000, true, true, false));
  assembler.insert(4, piece(6000, false, true, true));
  assembler.insert(5, wholeFramePacket(9000, false));
  EXPECT_FALSE(assembler.pop(frame));
  EXPECT_TRUE(assembler.blocked());

  assembler.skipToKeyFrame();
  EXPECT_TRUE(assembler.blocked()) << "a key frame is needed";
  EXPECT_TRUE(assembler.missing(10).empty()) << "nothing left to ask for";
  assembler.insert(3, piece(6000, false, true, false));  // too late: the frame is given up
  assembler.insert(6, wholeFramePacket(12000, false));
  EXPECT_FALSE(assembler.pop(frame));

  assembler.insert(7, wholeFramePacket(15000, true));
  assembler.insert(8, wholeFramePacket(18000, false));
  ASSERT_TRUE(assembler.pop(frame));
  EXPECT_TRUE(frame.key);
  EXPECT_EQ(frame.timestamp, 15000u);
  EXPECT_FALSE(assembler.blocked());
  ASSERT_TRUE(assembler.pop(frame));
  EXPECT_EQ(frame.timestamp, 18000u);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>

#include "media/engine/rtp_video/frame_assembler.h"

namespace {

// One packet that is a whole frame.
mediaengine::AssembledPacket wholeFramePacket(uint32_t timestamp, bool key) {
  mediaengine::AssembledPacket packet;
  packet.timestamp = timestamp;
  packet.marker = true;
  packet.frameStart = true;
  packet.keyStart = key;
  packet.payload = {1, 2, 3};
  return packet;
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
  mediaengine::AssembledFrame frame;
  assembler.insert(0, wholeFramePacket(0, true));
  assembler.insert(1, wholeFramePacket(3000, false));
  ASSERT_TRUE(assembler.pop(frame));
  ASSERT_TRUE(assembler.pop(frame));
  EXPECT_FALSE(assembler.blocked());
}

}  // namespace

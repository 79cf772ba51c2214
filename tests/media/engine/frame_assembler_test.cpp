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

// Long enough after packets arrived (at 0) that none can still come before them.
constexpr double kLater = 1.0;

// One packet that is a whole frame.
mediaengine::AssembledPacket wholeFramePacket(uint32_t timestamp, bool key) {
  return piece(timestamp, true, key, true);
}

// A stream begun as a sender begins it: its key frame, then a delta frame. Whether both came out.
bool beganWithKeyFrame(mediaengine::FrameAssembler& assembler) {
  mediaengine::AssembledFrame frame;
  assembler.insert(0, wholeFramePacket(0, true));
  assembler.insert(1, wholeFramePacket(3000, false));
  return assembler.pop(frame, 0.0) && assembler.pop(frame, 0.0);
}

TEST(FrameAssembler, AReceiverThatMissedTheKeyFrameWantsOneUntilItComes) {
  mediaengine::FrameAssembler assembler;
  mediaengine::AssembledFrame frame;
  EXPECT_FALSE(assembler.blocked()) << "nothing received yet";

  // Joined mid-stream: the frames after the sender's key frame cannot be decoded.
  for (uint16_t sequence = 10; sequence < 13; ++sequence) {
    assembler.insert(sequence, wholeFramePacket(sequence * 3000u, false));
    EXPECT_FALSE(assembler.pop(frame, kLater));
  }
  EXPECT_TRUE(assembler.blocked());
  assembler.skipToKeyFrame();
  EXPECT_TRUE(assembler.blocked()) << "still nothing to show";

  assembler.insert(13, wholeFramePacket(39000, true));
  ASSERT_TRUE(assembler.pop(frame, kLater)) << "once nothing can come before it any more";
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
  EXPECT_FALSE(assembler.pop(frame, 0.0));
  EXPECT_TRUE(assembler.waitingForKeyFrame());
  EXPECT_TRUE(assembler.blocked());
  EXPECT_EQ(assembler.missing(10), std::vector<uint16_t>{101});
  assembler.insert(101, piece(0, false, true, false));
  ASSERT_TRUE(assembler.pop(frame, 0.0));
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
  EXPECT_FALSE(assembler.pop(frame, 0.0));
  EXPECT_TRUE(assembler.blocked());

  assembler.skipToKeyFrame();
  EXPECT_TRUE(assembler.blocked()) << "a key frame is needed";
  EXPECT_TRUE(assembler.missing(10).empty()) << "nothing left to ask for";
  assembler.insert(3, piece(6000, false, true, false));  // too late: the frame is given up
  assembler.insert(6, wholeFramePacket(12000, false));
  EXPECT_FALSE(assembler.pop(frame, 0.0));

  assembler.insert(7, wholeFramePacket(15000, true));
  assembler.insert(8, wholeFramePacket(18000, false));
  ASSERT_TRUE(assembler.pop(frame, kLater));
  EXPECT_TRUE(frame.key);
  EXPECT_EQ(frame.timestamp, 15000u);
  EXPECT_FALSE(assembler.blocked());
  ASSERT_TRUE(assembler.pop(frame, kLater));
  EXPECT_EQ(frame.timestamp, 18000u);
}

}  // namespace

namespace reordering {

using mediaengine::AssembledFrame;
using mediaengine::FrameAssembler;

constexpr double kFrameInterval = 3000 / 90000.0;  // the frames below: 30 a second

mediaengine::AssembledPacket at(double arrival, mediaengine::AssembledPacket packet) {
  packet.arrival = arrival;
  return packet;
}

// A key frame 0-2 and a delta frame 3-4 have gone; frame 5-7 is being received.
FrameAssembler midStream() {
  FrameAssembler assembler;
  AssembledFrame frame;
  assembler.insert(0, piece(0, true, true, false));
  assembler.insert(1, piece(0, false, true, false));
  assembler.insert(2, piece(0, false, true, true));
  assembler.insert(3, piece(3000, true, false, false));
  assembler.insert(4, piece(3000, false, false, true));
  while (assembler.pop(frame, 0.0)) {
  }
  return assembler;
}

TEST(FrameAssemblerReordering, AGapIsNoLossWhileItMayBeReordering) {
  FrameAssembler assembler = midStream();
  AssembledFrame frame;
  assembler.insert(5, at(1.0, piece(6000, true, false, false)));
  assembler.insert(7, at(1.0, piece(6000, false, false, true)));
  EXPECT_FALSE(assembler.pop(frame, 1.0));
  EXPECT_EQ(assembler.missing(10), std::vector<uint16_t>{6});
  EXPECT_TRUE(assembler.lost(10, 1.0).empty()) << "out of order for all we know";
  EXPECT_FALSE(assembler.needsKeyFrame());

  assembler.insert(6, at(1.001, piece(6000, false, false, false)));
  ASSERT_TRUE(assembler.pop(frame, 1.001));
  EXPECT_EQ(frame.payloads.size(), 3u);
  EXPECT_FALSE(assembler.blocked());
}

// Whatever comes after the gap (a later frame too), it is lost only once it waited its time: on
// a stream that showed no reordering, the least wait.
TEST(FrameAssemblerReordering, AGapIsLostOnlyOnceItWaitedEvenWhenALaterFrameCame) {
  struct Row {
    const char* name;
    bool laterFrame;
    bool gapHeldTheMarker;
    double wait;
  };
  for (const Row& row : {Row{"same frame", false, false, 0.01}, Row{"later frame", true, false, 0.01},
                         Row{"lost marker", true, true, 0.01}}) {
    FrameAssembler assembler = midStream();
    assembler.insert(5, at(1.0, piece(6000, true, false, false)));
    if (row.gapHeldTheMarker) {
      assembler.insert(7, at(1.0, piece(9000, true, false, true)));
    } else {
      assembler.insert(7, at(1.0, piece(6000, false, false, true)));
      if (row.laterFrame) assembler.insert(8, at(1.0, piece(9000, true, false, true)));
    }
    EXPECT_DOUBLE_EQ(assembler.reorderingWait(1.0), row.wait) << row.name;
    EXPECT_TRUE(assembler.lost(10, 1.0).empty()) << row.name;
    EXPECT_TRUE(assembler.lost(10, 1.0 + row.wait * 0.9).empty()) << row.name;
    EXPECT_EQ(assembler.lost(10, 1.0 + row.wait + 1e-9), std::vector<uint16_t>{6}) << row.name;
  }
}

TEST(FrameAssemblerReordering, TheWaitIsLearntFromHowLateReorderedPacketsCameWithinItsBound) {
  FrameAssembler assembler = midStream();
  AssembledFrame frame;
  EXPECT_DOUBLE_EQ(assembler.reorderingWait(1.0), 0.01) << "nothing learnt yet";
  // Packet 6 comes 40 ms after packet 7 (a frame later): the wait covers that, with room.
  assembler.insert(5, at(1.0, piece(6000, true, false, false)));
  assembler.insert(7, at(1.0, piece(6000, false, false, true)));
  assembler.insert(8, at(1.03, piece(9000, true, false, true)));
  assembler.insert(6, at(1.04, piece(6000, false, false, false)));
  while (assembler.pop(frame, 1.04)) {
  }
  EXPECT_NEAR(assembler.reorderingWait(1.04), 1.25 * 0.04 + 0.005, 1e-9);

  // One that was asked for again teaches nothing (a resend is late by design).
  mediaengine::AssembledPacket resent = at(1.5, piece(12000, true, false, false));
  assembler.insert(10, at(1.3, piece(12000, false, false, true)));
  resent.requested = true;
  assembler.insert(9, std::move(resent));
  EXPECT_NEAR(assembler.reorderingWait(1.5), 1.25 * 0.04 + 0.005, 1e-9);

  // However late a packet came, the wait stays within two frame intervals.
  assembler.reordered(0.5, 2.0);
  EXPECT_DOUBLE_EQ(assembler.reorderingWait(2.0), 2 * kFrameInterval);
  // What the stream showed is forgotten after 20 s.
  EXPECT_DOUBLE_EQ(assembler.reorderingWait(22.5), 0.01);
}

// A packet whose frame was given up because the wait was too short still tells how late it
// came: whether it comes while a key frame is awaited, or after one was handed out.
TEST(FrameAssemblerReordering, APacketOfAFrameGivenUpTeachesTheWait) {
  for (const bool keyFrameBetween : {false, true}) {
    FrameAssembler assembler = midStream();
    AssembledFrame frame;
    assembler.insert(5, at(1.0, piece(6000, true, false, false)));
    assembler.insert(7, at(1.0, piece(6000, false, false, true)));
    ASSERT_EQ(assembler.lost(10, 1.02), std::vector<uint16_t>{6}) << keyFrameBetween;
    assembler.skipToKeyFrame();
    if (keyFrameBetween) {
      assembler.insert(8, at(1.025, wholeFramePacket(9000, true)));
      ASSERT_TRUE(assembler.pop(frame, 1.035)) << "the key frame asked for";
      EXPECT_TRUE(frame.key);
    }
    assembler.insert(6, at(1.04, piece(6000, false, false, false)));
    EXPECT_FALSE(assembler.pop(frame, 1.04)) << "its frame is gone";
    EXPECT_NEAR(assembler.reorderingWait(1.04), 1.25 * 0.04 + 0.005, 1e-9) << keyFrameBetween;
    // A copy of it teaches nothing more.
    assembler.insert(6, at(1.1, piece(6000, false, false, false)));
    EXPECT_NEAR(assembler.reorderingWait(1.1), 1.25 * 0.04 + 0.005, 1e-9) << keyFrameBetween;
  }
}

TEST(FrameAssemblerReordering, AKeyFrameWhoseFirstPacketComesLateStillBeginsTheStream) {
  FrameAssembler assembler;
  AssembledFrame frame;
  assembler.insert(101, at(0.0, piece(0, false, true, false)));
  assembler.insert(102, at(0.0, piece(0, false, true, true)));
  EXPECT_FALSE(assembler.pop(frame, 0.0));
  EXPECT_FALSE(assembler.needsKeyFrame()) << "its start may still come";
  assembler.insert(100, at(0.001, piece(0, true, true, false)));
  ASSERT_TRUE(assembler.pop(frame, 0.001));
  EXPECT_TRUE(frame.key);
  EXPECT_EQ(frame.payloads.size(), 3u);
}

TEST(FrameAssemblerReordering, PacketsBeforeTheFirstKeyFrameGoOnceNothingCanPrecedeThem) {
  FrameAssembler assembler;
  AssembledFrame frame;
  assembler.insert(50, at(0.0, piece(0, false, false, true)));  // the end of a frame joined late
  assembler.insert(51, at(0.0, piece(3000, true, false, true)));
  EXPECT_FALSE(assembler.pop(frame, 0.0));
  EXPECT_FALSE(assembler.needsKeyFrame()) << "a later frame alone settles nothing";
  EXPECT_FALSE(assembler.pop(frame, assembler.reorderingWait(0.0)));
  EXPECT_TRUE(assembler.needsKeyFrame());
}

}  // namespace reordering

namespace candidates {

using mediaengine::AssembledFrame;
using mediaengine::FrameAssembler;

// A packet a key frame may begin with, if nothing it needs went before it.
mediaengine::AssembledPacket candidate(uint32_t timestamp, bool marker) {
  mediaengine::AssembledPacket packet = piece(timestamp, true, false, marker);
  packet.keyCandidate = true;
  return packet;
}

TEST(FrameAssemblerKeyCandidates, ASliceWaitsForTheParameterSetsThatMayStillComeBeforeIt) {
  FrameAssembler assembler;
  AssembledFrame frame;
  assembler.insert(11, candidate(0, true));
  EXPECT_FALSE(assembler.pop(frame, 0.0)) << "its parameter sets may be on their way";
  assembler.insert(10, piece(0, true, true, false));
  ASSERT_TRUE(assembler.pop(frame, 0.0));
  EXPECT_TRUE(frame.key);
  EXPECT_EQ(frame.payloads.size(), 2u);
}

TEST(FrameAssemblerKeyCandidates, ASliceBeginsTheKeyFrameOnceNothingCanPrecedeIt) {
  FrameAssembler assembler;
  AssembledFrame frame;
  assembler.insert(11, candidate(0, true));
  assembler.insert(12, wholeFramePacket(3000, false));
  EXPECT_FALSE(assembler.pop(frame, 0.0)) << "a later frame alone settles nothing";
  ASSERT_TRUE(assembler.pop(frame, kLater));
  EXPECT_TRUE(frame.key);
  EXPECT_EQ(frame.timestamp, 0u);
  EXPECT_FALSE(assembler.needsKeyFrame());
}

}  // namespace candidates

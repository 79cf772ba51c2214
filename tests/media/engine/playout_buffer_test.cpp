// The playout buffer without a network: packets of 20 ms arrive on the media clock, which the
// test moves 10 ms a block, and it plays them.

#include "media/engine/audio_coding/playout_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mediaengine {
namespace {

constexpr int kPlayoutBlock = PlayoutBuffer::kBlockSamples;
constexpr int kPlayoutPacket = 2 * kPlayoutBlock;
constexpr double kBlockSeconds = 0.01;

// A packet's sound: its number in every sample, so that the played blocks tell which one played.
std::vector<int16_t> packetSound(int number) {
  return std::vector<int16_t>(kPlayoutPacket, static_cast<int16_t>(number));
}

class PlayoutBufferTest : public ::testing::Test {
 protected:
  // Packet `number` arrives now with this time stamp (its own by default) and is placed.
  bool arrive(int number, uint32_t timestamp) {
    buffer_.arrived(timestamp, now_);
    return buffer_.insert(timestamp, packetSound(number));
  }
  bool arrive(int number) { return arrive(number, timestampOf(number)); }
  uint32_t timestampOf(int number) const {
    return kFirst + static_cast<uint32_t>(number * kPlayoutPacket);
  }
  // Plays a block `lateBy` seconds after its time, and moves on to the next block's time; the
  // packet number heard in it (0 for silence).
  int play(double lateBy = 0.0) {
    int16_t block[kPlayoutBlock];
    buffer_.play(block, now_ + lateBy);
    now_ += kBlockSeconds;
    return block[kPlayoutBlock - 1];
  }
  // Packets on time from `from` to `to`, each followed by two blocks; what the last block played.
  int onTime(int from, int to, uint32_t offset = 0) {
    int heard = 0;
    for (int number = from; number < to; ++number) {
      arrive(number, timestampOf(number) + offset);
      play();
      heard = play();
    }
    return heard;
  }

  static constexpr uint32_t kFirst = 0xFFFFF000u;  // the time stamps wrap on the way
  PlayoutBuffer buffer_;
  double now_ = 5000.0;
};

TEST_F(PlayoutBufferTest, ALoneFarOffPacketIsDroppedAndTheDelayStays) {
  onTime(1, 50);
  const int delay = buffer_.delayMs();
  ASSERT_EQ(delay, 40);
  for (const int64_t off : {-12000, 12000})  // one and a half seconds behind, or ahead
    EXPECT_FALSE(arrive(1000, timestampOf(50) + static_cast<uint32_t>(off))) << off;
  EXPECT_EQ(onTime(50, 100), 97) << "packet 97 plays 40 ms after packet 99 arrived";
  EXPECT_EQ(buffer_.delayMs(), delay);
  EXPECT_EQ(buffer_.latePackets(), 1u) << "the one behind";
}

TEST_F(PlayoutBufferTest, TwoFarOffPacketsInARowAreTheSendersClockJumping) {
  onTime(1, 50);
  const uint32_t jump = 48000;  // six seconds ahead
  arrive(50, timestampOf(50) + jump);
  play();
  play();
  EXPECT_EQ(onTime(51, 60, jump), 57) << "the new stream plays, 40 ms behind";
  EXPECT_EQ(buffer_.delayMs(), 40);
}

TEST_F(PlayoutBufferTest, TicksThatRunLateDoNotMoveTheDelay) {
  onTime(1, 50);
  // From here on every fifth block plays 25 ms late, and the next two 15 and 5 ms late, as a
  // loaded audio thread catches up.
  int heard = 0;
  for (int number = 50; number < 150; ++number) {
    arrive(number);
    const int phase = number % 5;
    play(phase == 0 ? 0.025 : 0.0);
    heard = play(phase == 0 ? 0.015 : phase == 1 ? 0.005 : 0.0);
    EXPECT_EQ(buffer_.delayMs(), 40) << "packet " << number;
  }
  EXPECT_EQ(heard, 147);
  EXPECT_EQ(buffer_.latePackets(), 0u);
}

TEST_F(PlayoutBufferTest, ARecurringSpikeIsRememberedUntilTheNextAndForgottenAfterThePattern) {
  // Every 5 s the network holds 15 packets for 300 ms and then lets them go at once.
  constexpr int kSpacing = 250, kHeld = 15, kSpikes = 6;
  int number = 1;
  std::vector<uint64_t> lateAfterSpike;
  std::vector<int> delayBeforeSpike;
  for (int spike = 0; spike < kSpikes; ++spike) {
    onTime(number, number + kSpacing - kHeld);
    number += kSpacing - kHeld;
    delayBeforeSpike.push_back(buffer_.delayMs());
    for (int i = 0; i < kHeld; ++i) {  // nothing comes
      play();
      play();
    }
    for (int i = 0; i < kHeld; ++i) arrive(number + i);
    number += kHeld;
    lateAfterSpike.push_back(buffer_.latePackets());
  }
  EXPECT_GE(lateAfterSpike.front(), 10u) << "the first spike's sound comes too late";
  EXPECT_EQ(buffer_.latePackets(), lateAfterSpike.front()) << "no later spike loses any";
  for (int spike = 1; spike < kSpikes; ++spike) {
    EXPECT_GE(delayBeforeSpike[static_cast<size_t>(spike)], 300) << "before spike " << spike;
    EXPECT_LE(delayBeforeSpike[static_cast<size_t>(spike)], 330) << "before spike " << spike;
  }
  // Remembered for twice the spacing after the last spike, then the delay comes down.
  onTime(number, number + 2 * kSpacing - 50);
  number += 2 * kSpacing - 50;
  EXPECT_GE(buffer_.delayMs(), 300) << "still remembered";
  onTime(number, number + 250);
  EXPECT_LE(buffer_.delayMs(), 42) << "forgotten";
}

TEST_F(PlayoutBufferTest, TheDelayAndTheSoundHeldStayBounded) {
  onTime(1, 50);
  // A stall of two seconds: its packets come at once, far too late to keep the delay for.
  for (int i = 0; i < 100; ++i) {
    play();
    play();
  }
  for (int number = 50; number < 150; ++number) arrive(number);
  onTime(150, 300);
  EXPECT_LE(buffer_.targetDelayMs(), PlayoutBuffer::kMaxDelaySamples / 8);
  EXPECT_LE(buffer_.delayMs(), PlayoutBuffer::kMaxDelaySamples / 8 + 15);
  // A sender that sends ten seconds of sound at once.
  for (int number = 300; number < 800; ++number) arrive(number);
  EXPECT_EQ(buffer_.heldPackets(), PlayoutBuffer::kMaxHeldPackets);
}

}  // namespace
}  // namespace mediaengine

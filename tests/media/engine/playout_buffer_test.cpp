// The playout buffer without a network: packets of 20 ms arrive on its own clock, one every
// second block, and it plays them.

#include "media/engine/audio_coding/playout_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace mediaengine {
namespace {

constexpr int kPlayoutBlock = PlayoutBuffer::kBlockSamples;
constexpr int kPlayoutPacket = 2 * kPlayoutBlock;

// A packet's sound: its number in every sample, so that the played blocks tell which one played.
std::vector<int16_t> packetSound(int number) {
  return std::vector<int16_t>(kPlayoutPacket, static_cast<int16_t>(number));
}

class PlayoutBufferTest : public ::testing::Test {
 protected:
  // Packet `number` arrives with this time stamp (its own by default) and is placed.
  bool arrive(int number, uint32_t timestamp) {
    buffer_.arrived(timestamp);
    return buffer_.insert(timestamp, packetSound(number));
  }
  uint32_t timestampOf(int number) const {
    return kFirst + static_cast<uint32_t>(number * kPlayoutPacket);
  }
  // Plays a block; the packet number heard in it (0 for silence).
  int play() {
    int16_t block[kPlayoutBlock];
    buffer_.play(block);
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
};

TEST_F(PlayoutBufferTest, ALoneFarOffPacketIsDroppedAndTheDelayStays) {
  onTime(1, 50);
  const int delay = buffer_.delayMs();
  ASSERT_EQ(delay, 40);
  for (const int64_t off : {-4000, 4000})  // half a second behind, or ahead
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

}  // namespace
}  // namespace mediaengine

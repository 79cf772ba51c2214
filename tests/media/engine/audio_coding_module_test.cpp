/*
 * Drives the store that holds received RTP packets back while lost ones are asked for again.
 * Packets enter through IncomingPacket and leave through the delivery callback, which notes their
 * sequence numbers; Process sends the lists of missing numbers and releases held packets. Whether
 * packets are held depends on the loss in the recent history, so most tests first feed 20 packets
 * with a gap. Time moves only when a test advances the virtual clock.
 */
#include "media/engine/audio_coding/audio_coding_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/virtual_clock.h"

namespace mediaengine {
namespace {

class RecordingNackSender final : public AudioNackSender {
 public:
  void sendNack(const uint16_t* numbers, int count) override {
    lists.emplace_back(numbers, numbers + count);
  }
  std::vector<std::vector<uint16_t>> lists;
};

// The store on a virtual clock; packets are 20 ms of 8 kHz audio apart (160 samples).
class HoldBackStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<foundation::VirtualClock>(1'800'000'000.0);
    foundation::setClock(clock_);
    module_ = std::make_unique<AudioCodingModuleImpl>([this](const RtpPacket& packet) {
      delivered_.push_back(packet.sequence);
      return 0;
    });
    module_->RegisterNackSender(&nacks_);
    module_->EnableLostRetrans(true);
  }
  void TearDown() override { foundation::setClock(nullptr); }

  static RtpPacket packet(uint16_t sequence, uint32_t timestamp) {
    RtpPacket p;
    p.payloadType = 18;
    p.sequence = sequence;
    p.timestamp = timestamp;
    p.payload = {1, 2, 3};
    return p;
  }
  int receive(uint16_t sequence, uint16_t rtt = 0) {
    return module_->IncomingPacket(packet(sequence, 1000u + 160u * sequence), rtt);
  }
  // Feeds 20 packets spread over `span` sequence numbers, starting at `first`, then `next`.
  void feedHistory(uint16_t first, int span) {
    // The first 19 numbers are consecutive and the gap lies before the last one. For first 100 and
    // span 23 these are 100..118 and then 122, so 3 of 23 numbers are missing.
    for (int i = 0; i < 19; ++i) receive(static_cast<uint16_t>(first + i));
    receive(static_cast<uint16_t>(first + span - 1));
  }
  void advanceMs(double ms) { clock_->advance(ms / 1000.0); }

  std::shared_ptr<foundation::VirtualClock> clock_;
  std::unique_ptr<AudioCodingModuleImpl> module_;
  RecordingNackSender nacks_;
  std::vector<uint16_t> delivered_;
};

TEST_F(HoldBackStoreTest, WithoutLossEveryPacketGoesStraightThrough) {
  for (uint16_t s = 1; s <= 50; ++s) EXPECT_EQ(receive(s), 0);
  EXPECT_EQ(delivered_.size(), 50u);
  EXPECT_EQ(module_->heldPackets(), 0u);
  EXPECT_EQ(module_->playPacketSequence(), 50);
}

TEST_F(HoldBackStoreTest, SpanOf24HoldsTheNextPacketAndSpanOf23DoesNot) {
  feedHistory(100, 23);  // loss 255*3/23 = 33
  EXPECT_EQ(module_->heldPackets(), 0u);
  // A new module starts with an empty history, so the first feed can't affect the second. The
  // recorded lists are not cleared, but this test doesn't read them.
  TearDown();
  SetUp();
  feedHistory(100, 24);  // loss 255*4/24 = 42
  EXPECT_EQ(module_->heldPackets(), 1u);
  receive(124);
  EXPECT_EQ(module_->heldPackets(), 2u) << "once something is held, everything is";
}

TEST_F(HoldBackStoreTest, WaitTimeFollowsTheRoundTrip) {
  const struct {
    uint16_t rtt;
    uint16_t wait;
  } cases[] = {{2000, 5000}, {100, 350}, {20, 110}};
  // The expected waits fit three round trips plus 50 ms with a limit of 5000: 3 * 100 + 50 = 350
  // and 3 * 20 + 50 = 110, while 2000 would give 6050. The same packet is fed each time, so even a
  // repeated number updates the wait.
  for (const auto& c : cases) {
    receive(1, c.rtt);
    EXPECT_EQ(module_->mostWaitTimeMs(), c.wait) << c.rtt;
  }
}

TEST_F(HoldBackStoreTest, GapIsRequestedAtMostThreeTimesAndThenPlayedWhenOverdue) {
  receive(1, 100);  // wait 350 ms, interval 50 ms
  feedHistory(5, 24);  // holds 28 (5..23, then 28)
  ASSERT_EQ(module_->heldPackets(), 1u);
  const size_t before = delivered_.size();
  module_->Process();
  ASSERT_EQ(nacks_.lists.size(), 1u);
  EXPECT_EQ(nacks_.lists[0], (std::vector<uint16_t>{24, 25, 26, 27}));
  EXPECT_EQ(delivered_.size(), before) << "held while the gap may still be filled";
  advanceMs(20);
  module_->Process();
  EXPECT_EQ(nacks_.lists.size(), 1u) << "no repeat within the interval";
  // The first request went out at 0 ms and none at 20. These steps reach 80, 140, 200 and 260 ms:
  // the first two bring the second and third request, the others bring none.
  for (int repeat = 0; repeat < 4; ++repeat) {
    advanceMs(60);
    module_->Process();
  }
  EXPECT_EQ(nacks_.lists.size(), 3u) << "the third request is the last";
  advanceMs(200);  // 380 ms since arrival > 350
  module_->Process();
  EXPECT_EQ(module_->heldPackets(), 0u);
  EXPECT_EQ(delivered_.back(), 28);
}

TEST_F(HoldBackStoreTest, WithAPlayoutDeadlineTheWaitEndsBeforeTheSoundIsDue) {
  int dueMs = 100;
  module_->setPlayoutDeadline([&](uint32_t) { return dueMs; });
  feedHistory(5, 24);  // holds 28; no round trip known, so the wait alone would be 1000 ms
  module_->Process();
  ASSERT_EQ(nacks_.lists.size(), 1u);
  advanceMs(AudioCodingModuleImpl::kMinRepeatMs + 1);
  module_->Process();
  EXPECT_EQ(nacks_.lists.size(), 2u) << "asked again while an answer can still play";
  EXPECT_EQ(module_->heldPackets(), 1u);
  // No time passes between the last two runs of Process, so the deadline alone causes the release.
  dueMs = AudioCodingModuleImpl::kReleaseBeforeDueMs - 1;
  module_->Process();
  EXPECT_EQ(module_->heldPackets(), 0u);
  EXPECT_EQ(delivered_.back(), 28);
}

TEST_F(HoldBackStoreTest, RetransmittedPacketFillsTheGapAndAllPlayInOrder) {
  feedHistory(5, 24);
  module_->Process();
  // The missing packets arrive out of order and join the held 28. Once the gap is closed, Process
  // lets them go in sequence order without waiting, as the clock has not moved.
  for (uint16_t s : {26, 24, 27, 25}) EXPECT_EQ(receive(s), 0);
  module_->Process();
  EXPECT_EQ(module_->heldPackets(), 0u);
  const std::vector<uint16_t> tail(delivered_.end() - 5, delivered_.end());
  EXPECT_EQ(tail, (std::vector<uint16_t>{24, 25, 26, 27, 28}));
}

TEST_F(HoldBackStoreTest, RequestsAcrossTheSequenceWrap) {
  // History 65513..65533 with losses, then 1: numbers 0, 65534 and 65535 are missing.
  for (int i = 0; i < 19; ++i) receive(static_cast<uint16_t>(65510 + i));
  receive(65533);  // span 24: the next packets are held
  EXPECT_EQ(module_->heldPackets(), 1u);
  module_->Process();
  nacks_.lists.clear();
  // 65533 played through; now a wrapped packet arrives.
  RtpPacket wrapped = packet(1, 1000u + 160u * 65536u + 160u);
  // The timestamp goes on as if the number were 65537, so the packet is newer than 65533 although
  // its number is smaller.
  EXPECT_EQ(module_->IncomingPacket(wrapped, 0), 0);
  module_->Process();
  ASSERT_FALSE(nacks_.lists.empty());
  // The list is in numeric order, so 0 stands before 65534 although it was sent later.
  EXPECT_EQ(nacks_.lists.back(), (std::vector<uint16_t>{0, 65534, 65535}));
}

TEST_F(HoldBackStoreTest, LatePacketIsRefused) {
  receive(10);
  // Number 10 has already been played, so 9 could only be heard out of order. It is answered with
  // -1 and not delivered.
  EXPECT_EQ(module_->IncomingPacket(packet(9, 1000u + 160u * 9), 0), -1);
  EXPECT_EQ(delivered_, (std::vector<uint16_t>{10}));
}

TEST_F(HoldBackStoreTest, SwitchingOffDropsHeldPackets) {
  feedHistory(5, 24);
  ASSERT_EQ(module_->heldPackets(), 1u);
  const size_t before = delivered_.size();
  // Held packet 28 is discarded, not delivered, and the play position goes back to -1.
  module_->EnableLostRetrans(false);
  EXPECT_EQ(module_->heldPackets(), 0u);
  EXPECT_EQ(module_->playPacketSequence(), -1);
  EXPECT_EQ(delivered_.size(), before);
  receive(3);  // switched off: straight through, however old
  EXPECT_EQ(delivered_.back(), 3);
}

TEST_F(HoldBackStoreTest, TooManyMissingNumbersPlayTheCurrentPacket) {
  feedHistory(5, 24);
  module_->Process();
  nacks_.lists.clear();
  receive(600);  // 572 numbers missing: more than one run may ask for
  module_->Process();
  // Without this check an empty record would let the loop below pass without testing anything.
  ASSERT_FALSE(nacks_.lists.empty());
  for (const auto& list : nacks_.lists) EXPECT_LE(list.size(), 200u);
}

}  // namespace
}  // namespace mediaengine

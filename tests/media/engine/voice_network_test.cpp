// Voice over a bad network: two voice channels with the loss relay in A's RTP path (B's RTCP goes
// straight back to A). The test is both engines' threads at once, ten milliseconds a tick on a
// virtual clock: A's audio tick (a block of tone or voice, a packet every second tick), then the
// network until every datagram in flight has landed, then B's hold-back processing and playout
// tick. It waits (really, bounded) only for datagrams on loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "media/engine/audio_device/synthetic_voice.h"
#include "media/engine/codecs/g711.h"
#include "media/engine/voice/audio_codecs.h"
#include "media/engine/voice/voice_channel.h"
#include "media/testing/free_ports.h"
#include "media/testing/loss_relay.h"
#include "platform/base/clock.h"
#include "platform/base/virtual_clock.h"

namespace mediaengine {
namespace {

constexpr int kTickSamples = kVoiceTickSamples;
constexpr int kPacketSamples = 2 * kTickSamples;
constexpr int kMarginSamples = PlayoutBuffer::kMinDelaySamples;  // the playout's least delay

int ignoreDigit(int, char) { return 0; }

// Ten milliseconds of a 500 Hz tone whose loudness tells the packet it belongs to.
std::vector<int16_t> toneBlock(int tick) {
  const int packet = tick / 2;
  const double amplitude = 800.0 * (1 + packet % 8);
  std::vector<int16_t> block(kTickSamples);
  for (int i = 0; i < kTickSamples; ++i) {
    const int at = (tick % 2) * kTickSamples + i;
    block[static_cast<size_t>(i)] =
        static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * 500.0 * at / 8000.0)));
  }
  return block;
}

int16_t throughPcmu(int16_t sample) { return g711::ulawToLinear(g711::linearToUlaw(sample)); }

bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done,
               int timeoutMs = 10'000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    step();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class VoiceThroughRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<foundation::VirtualClock>(1000.0);
    foundation::setClock(clock_);
    const int portA = freeEvenPortPair(), portB = freeEvenPortPair();
    ASSERT_NE(portA, portB);
    a_ = std::make_unique<VoiceChannel>(0, "127.0.0.1", nullptr, MediaClock(clock_));
    b_ = std::make_unique<VoiceChannel>(1, "127.0.0.1", nullptr, MediaClock(clock_));
    relay_ = std::make_unique<LossRelay>(portB);
    ASSERT_GT(relay_->port(), 0);
    const CodecInst pcmu = *findAudioCodec("PCMU", 8000);
    ASSERT_EQ(a_->setLocalReceiver(portA, portA + 1), 0);
    ASSERT_EQ(b_->setLocalReceiver(portB, portB + 1), 0);
    ASSERT_EQ(a_->setSendDestination(relay_->port(), "127.0.0.1", portB + 1), 0);
    ASSERT_EQ(b_->setSendDestination(portA, "127.0.0.1", portA + 1), 0);
    ASSERT_EQ(a_->setSendCodec(pcmu), 0);
    ASSERT_EQ(b_->setReceivePayloadType(pcmu), 0);
    ASSERT_EQ(a_->setSending(true), 0);
    ASSERT_EQ(b_->setReceiving(true), 0);
    ASSERT_EQ(b_->setPlaying(true), 0);
    b_->setDtmfCallback(ignoreDigit);
    ticks_ = 0;  // a test may call SetUp again
    blocksSent_ = 0;
    input_.clear();
    played_.clear();
    digits_.clear();
  }

  void TearDown() override {
    relay_.reset();
    a_.reset();
    b_.reset();
    foundation::setClock(nullptr);
  }

  // One tick of both sides; false when the network did not settle in time.
  bool tick() {
    const bool settled = sendAndSettle();
    playBlock(clock_->now());
    nextTick();
    return settled;
  }

  // A's part of a tick: the blocks due by now (one, or with sendAheadMs_ a burst of that much
  // sound every so long, sent ahead of its time), then the network until every datagram in
  // flight has landed; false when it did not settle in time.
  bool sendAndSettle() {
    const double now = clock_->now();
    int due = ticks_ + 1;
    if (sendAheadMs_ > 0) {
      if (ticks_ * 10 >= nextBurstMs_) nextBurstMs_ += sendAheadMs_;
      due = (nextBurstMs_ + 9) / 10;
    }
    for (; blocksSent_ < due; ++blocksSent_) {
      const std::vector<int16_t> block = source_(blocksSent_);
      a_->sendBlock(block.data(), now);
      input_.insert(input_.end(), block.begin(), block.end());
    }
    return pumpUntil([&] { exchange(now); }, [&] { return quiet(); });
  }

  // B's hold-back processing and one playout block, played at `at`.
  void playBlock(double at) {
    b_->processHeldPackets();
    int16_t out[kTickSamples];
    b_->playoutBlock(out, at);
    if (b_->statistics().packetsReceived > 0) played_.insert(played_.end(), out, out + kTickSamples);
  }

  void nextTick() {
    ++ticks_;
    clock_->advance(0.010);
  }

  void exchange(double now) {
    ChannelCallbacks atB, atA;
    b_->receiveWaiting(now, atB);
    b_->processHeldPackets();
    a_->receiveWaiting(now, atA);  // reads B's NACKs and resends
    digits_.insert(digits_.end(), atB.digits.begin(), atB.digits.end());
  }

  // Every datagram A sent was judged by the relay, B read all it passed on, and A read every
  // NACK B sent.
  bool quiet() {
    const CallStatistics sent = a_->statistics();
    return relay_->seen() == sent.packetsSent + a_->resentPackets() &&
           b_->statistics().packetsReceived == relay_->forwarded() &&
           a_->nackedByPeer().size() == b_->nackedNumbersSent();
  }

  // Whether packet `packet`'s sound is in B's playout where it belongs, sample for sample, that
  // many samples behind (the least delay unless said).
  bool playedInPlace(int packet, int lagSamples = kMarginSamples) const {
    for (int i = 0; i < kPacketSamples; ++i) {
      const size_t at = static_cast<size_t>(packet * kPacketSamples + i);
      const size_t heard = at + static_cast<size_t>(lagSamples);
      if (heard >= played_.size()) return false;
      if (played_[heard] != throughPcmu(input_[at])) return false;
    }
    return true;
  }

  // Ticks until `count` packets went out (and were judged), for at most that many ticks more.
  void sendPackets(int count) {
    const auto until = a_->statistics().packetsSent + static_cast<uint32_t>(count);
    for (int i = 0; i < 4 * count && a_->statistics().packetsSent < until; ++i)
      ASSERT_TRUE(tick()) << "tick " << ticks_;
  }

  // Runs of at least 5 ms of zeros in B's playout from that sample on: sound that never played.
  int silentGaps(size_t from) const {
    int gaps = 0, run = 0;
    for (size_t at = from; at < played_.size(); ++at) {
      run = played_[at] == 0 ? run + 1 : 0;
      if (run == 40) ++gaps;
    }
    return gaps;
  }

  // The largest step between neighbouring samples: a joint that clicks shows as a step larger
  // than any in the signal sent.
  static int largestStep(const std::vector<int16_t>& samples, size_t from) {
    int largest = 0;
    for (size_t at = std::max<size_t>(from, 1); at < samples.size(); ++at)
      largest = std::max(largest, std::abs(samples[at] - samples[at - 1]));
    return largest;
  }

  // How far B's playout trails what A sent over the last `count` samples sent but one second.
  BestCorrelation lagAtEnd(int count) const {
    const size_t start = input_.size() - 8000 - static_cast<size_t>(count);
    const std::vector<int16_t> sent(input_.begin() + static_cast<long>(start),
                                    input_.begin() + static_cast<long>(start) + count);
    const std::vector<int16_t> heard(played_.begin() + static_cast<long>(start), played_.end());
    return bestCorrelation(sent, heard, 1600);
  }

  std::shared_ptr<foundation::VirtualClock> clock_;
  std::function<std::vector<int16_t>(int block)> source_ = toneBlock;
  int sendAheadMs_ = 0;
  int nextBurstMs_ = 0;
  std::unique_ptr<VoiceChannel> a_, b_;
  std::unique_ptr<LossRelay> relay_;
  int ticks_ = 0;
  int blocksSent_ = 0;
  std::vector<int16_t> input_;   // what A sent, from its first block
  std::vector<int16_t> played_;  // what B played, from the first packet's arrival
  std::vector<char> digits_;
};

// Packets that come 40 ms late, just in time for the least delay: all are played. The delay
// grows by its margin for late packets, so the sound after the first plays a little later.
TEST_F(VoiceThroughRelay, ReorderedPacketsAreAllPlayedAndNoneCountsAsLost) {
  relay_->setRule(LossRelay::holdOnePacket({3, 7, 12, 18, 25}));
  constexpr int kPackets = 32;
  for (int i = 0; i < 2 * kPackets; ++i) ASSERT_TRUE(tick()) << "tick " << i;
  for (int i = 0; i < 10; ++i) tick();  // the last packets' sound leaves the delay

  const CallStatistics atB = b_->statistics();
  EXPECT_EQ(atB.packetsReceived, a_->statistics().packetsSent);
  EXPECT_EQ(atB.cumulativeLost, 0u);
  EXPECT_EQ(b_->playoutFigures().latePackets, 0u);
  EXPECT_EQ(silentGaps(2 * kMarginSamples), 0);
  const int grown = kMarginSamples + PlayoutBuffer::kLateMarginSamples;
  EXPECT_EQ(b_->playoutFigures().delayMs, grown / 8);
  for (int packet = 0; packet < 3; ++packet)
    EXPECT_TRUE(playedInPlace(packet)) << "packet " << packet;
  for (int packet = 6; packet < kPackets; ++packet)
    EXPECT_TRUE(playedInPlace(packet, grown)) << "packet " << packet;
}

TEST_F(VoiceThroughRelay, ADigitWhoseFirstPacketIsLostIsReportedOnce) {
  bool firstEventDropped = false;
  relay_->setRule([&](const LossRelay::Packet& packet) {
    if (packet.rtp.payloadType != kTelephoneEventPayloadType || firstEventDropped)
      return LossRelay::Verdict::kForward;
    firstEventDropped = true;
    return LossRelay::Verdict::kDrop;
  });
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(tick());
  ASSERT_EQ(a_->sendTelephoneEvent(5, 160, 10), 0);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(tick());

  EXPECT_TRUE(firstEventDropped);
  EXPECT_EQ(std::string(digits_.begin(), digits_.end()), "5");
  EXPECT_EQ(b_->statistics().cumulativeLost, 1u) << "only the packet that never came";
}

TEST_F(VoiceThroughRelay, WithAudioNackOnALostPacketIsResentAndPlayedInPlace) {
  a_->setNack(true);
  b_->setNack(true);
  // A network that loses every fifth packet for good makes B wait for what is missing (more
  // than 40/255 of its last 20 packets lost); then one more is lost, and resent when asked for.
  const std::set<int64_t> lostForGood = {10, 13, 16, 19};
  relay_->setRule([&](const LossRelay::Packet& packet) {
    const bool lost = lostForGood.count(packet.index) || (packet.index == 30 && packet.copy == 0);
    return lost ? LossRelay::Verdict::kDrop : LossRelay::Verdict::kForward;
  });
  constexpr int kPackets = 40;
  for (int i = 0; i < 2 * kPackets; ++i) ASSERT_TRUE(tick()) << "tick " << i;
  for (int i = 0; i < 6; ++i) tick();

  EXPECT_EQ(a_->resentPackets(), 1u);
  EXPECT_EQ(b_->heldPackets(), 0u);
  EXPECT_EQ(b_->statistics().cumulativeLost, lostForGood.size()) << "the resent packet came";
  EXPECT_TRUE(playedInPlace(30)) << "the resent copy in its place";
  for (int packet = 0; packet < kPackets; ++packet) {
    if (lostForGood.count(packet)) continue;
    EXPECT_TRUE(playedInPlace(packet)) << "packet " << packet;
  }
}

TEST_F(VoiceThroughRelay, ALateEndPacketOfTheLastDigitIsNoNewDigit) {
  // Each digit's last end packet comes after the next digit began.
  std::map<uint32_t, int> endPackets;  // by event time stamp; the relay's thread alone reads it
  relay_->setDelay([endPackets](const LossRelay::Packet& packet) mutable {
    const RtpPacket& rtp = packet.rtp;
    if (rtp.payloadType != kTelephoneEventPayloadType || rtp.payload.size() < 4 ||
        !(rtp.payload[1] & 0x80))
      return 0;
    return ++endPackets[rtp.timestamp] == TelephoneEventSender::kEndPackets ? 2 : 0;
  });
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(tick());
  const std::string sent = "0123456789";
  for (const char digit : sent) {
    for (int i = 0; i < 100 && a_->sendTelephoneEvent(digit - '0', 160, 10) != 0; ++i)
      ASSERT_TRUE(tick());
  }
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(tick());
  EXPECT_EQ(std::string(digits_.begin(), digits_.end()), sent);
}

// Late packets on a network that is otherwise on time: every `every`-th packet from the 51st
// on, `count` times, goes just before the packet `waitPackets` after it.
struct LateRow {
  const char* name;
  int waitPackets;
  int every;
  int count;
  bool nack;
  int lostAtMost;  // late packets that may come before the delay has grown
};

class LateVoicePackets : public VoiceThroughRelay, public ::testing::WithParamInterface<LateRow> {};

TEST_P(LateVoicePackets, PlayOnceTheDelayHasGrownWhichComesBackDownWhenTheyStop) {
  const LateRow& row = GetParam();
  a_->setNack(row.nack);
  b_->setNack(row.nack);
  constexpr int64_t kFirstLate = 50;
  std::set<int64_t> late;
  for (int i = 0; i < row.count; ++i) late.insert(kFirstLate + i * row.every);
  relay_->setDelay(LossRelay::delayFirstCopies(late, row.waitPackets));
  const int lateMs = row.waitPackets * kPacketSamples / 8;
  const int neededMs = std::max(lateMs, kMarginSamples / 8);
  sendPackets(static_cast<int>(*late.rbegin()) + row.waitPackets + 1);
  const int delayWhileLate = b_->playoutFigures().delayMs;
  // Then on time for four seconds.
  int calmPackets = 0;
  for (; calmPackets < 200 && b_->playoutFigures().delayMs > kMarginSamples / 8 + 2; ++calmPackets)
    sendPackets(1);
  sendPackets(200 - calmPackets);

  EXPECT_LE(silentGaps(2 * kMarginSamples), row.lostAtMost);
  EXPECT_LE(b_->playoutFigures().latePackets, static_cast<uint64_t>(row.lostAtMost));
  EXPECT_GE(delayWhileLate, neededMs);
  EXPECT_LE(delayWhileLate, neededMs + 15);
  EXPECT_LE(calmPackets * kPacketSamples / 8, 3000) << "back down within seconds";
  EXPECT_LE(b_->playoutFigures().delayMs, kMarginSamples / 8 + 2);
  const BestCorrelation end = lagAtEnd(4000);
  EXPECT_GE(end.value, 0.95);
  EXPECT_GE(end.lag, kMarginSamples);
  EXPECT_LE(end.lag, kMarginSamples + 20);
  EXPECT_LE(largestStep(played_, 2 * kMarginSamples), largestStep(input_, 0) + 256)
      << "the play head moved with a click";
  EXPECT_EQ(b_->statistics().cumulativeLost, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, LateVoicePackets,
                         ::testing::Values(LateRow{"By20msWithNack", 1, 5, 19, true, 0},
                                           LateRow{"By60ms", 3, 5, 19, false, 1},
                                           LateRow{"By60msWithNack", 3, 5, 19, true, 1},
                                           LateRow{"By100ms", 5, 10, 5, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sender that sends ahead of its time, as FFmpeg's does: 256 ms of sound at once every 256 ms.
// Every packet but a burst's first comes early; none is late.
TEST_F(VoiceThroughRelay, ASenderThatSendsBurstsAheadOfTimePlaysWithoutAGap) {
  sendAheadMs_ = 256;
  int largestDelay = 0;
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(tick()) << "tick " << i;
    largestDelay = std::max(largestDelay, b_->playoutFigures().delayMs);
  }
  EXPECT_EQ(b_->playoutFigures().latePackets, 0u);
  EXPECT_EQ(silentGaps(2 * kMarginSamples), 0);
  const BestCorrelation end = lagAtEnd(16000);
  EXPECT_GE(end.value, 0.99);
  EXPECT_LE(largestDelay, 256 + 40) << "a burst's first packet waits no longer than it must";
  EXPECT_EQ(b_->statistics().cumulativeLost, 0u);
}

// B's audio thread is late now and then, as on a loaded machine: twice a second its ticks stall
// for 30 ms and then catch up at once. Its packets keep coming on time.
TEST_F(VoiceThroughRelay, TicksOfTheReceiverThatRunLateDoNotMoveTheDelay) {
  constexpr int kPackets = 200;
  int deferred = 0, stalls = 0;
  std::set<int> delays;
  for (int i = 0; i < 2 * kPackets; ++i) {
    ASSERT_TRUE(sendAndSettle()) << "tick " << i;
    if (i > 20 && i % 50 < 3) {
      ++deferred;
    } else {
      stalls += deferred > 0 ? 1 : 0;
      for (; deferred > 0; --deferred) playBlock(clock_->now());
      playBlock(clock_->now());
      delays.insert(b_->playoutFigures().delayMs);
    }
    nextTick();
  }
  for (int i = 0; i < 6; ++i) tick();  // the last packets' sound leaves the margin

  EXPECT_GE(stalls, 7);
  EXPECT_EQ(delays, std::set<int>{kMarginSamples / 8});
  EXPECT_EQ(b_->playoutFigures().latePackets, 0u);
  for (int packet = 0; packet < kPackets; ++packet)
    EXPECT_TRUE(playedInPlace(packet)) << "packet " << packet;
}

// A network that every 5 s holds 15 packets for 300 ms and then lets them go at once, for a
// minute: the first spike's late packets are lost, the delay rises and is still up when the
// next spike comes, so no later one costs any sound.
TEST_F(VoiceThroughRelay, DelaySpikesEveryFiveSecondsLoseOnlyTheFirstSpikesLateSound) {
  constexpr int64_t kSpacing = 250, kHeld = 15;
  constexpr int kSpikes = 12;
  relay_->setDelay([](const LossRelay::Packet& packet) {
    const int64_t into = packet.index % kSpacing;
    const bool held = packet.copy == 0 && packet.index >= kSpacing && into < kHeld;
    return held ? static_cast<int>(kHeld - into) : 0;  // all go behind the 16th
  });
  sendPackets(static_cast<int>(kSpacing + kHeld + 50));
  const uint64_t lostToTheFirst = b_->playoutFigures().latePackets;
  const size_t afterTheFirst = played_.size();
  int largestDelay = 0;
  for (int i = 0; i < (kSpikes - 1) * kSpacing; ++i) {
    sendPackets(1);
    largestDelay = std::max(largestDelay, b_->playoutFigures().delayMs);
  }

  EXPECT_GE(lostToTheFirst, 1u);
  EXPECT_LE(lostToTheFirst, static_cast<uint64_t>(kHeld));
  EXPECT_EQ(b_->playoutFigures().latePackets, lostToTheFirst) << "a later spike lost sound";
  EXPECT_EQ(silentGaps(afterTheFirst), 0);
  EXPECT_GE(largestDelay, 300);
  EXPECT_LE(largestDelay, 340);
  EXPECT_EQ(b_->statistics().cumulativeLost, 0u);
}

// A sender whose clock runs slow or fast sends a little less or more sound a second than the
// receiver plays: for a minute its packets come ever later or earlier, and the play-out follows
// by moving its head. Each step must be a period the sound matches where it is taken, or it is
// heard (PCMU plays back sample for sample, so every block of B's play-out shows the lag at which
// it plays A's sound); half a second of what B played matches what A sent; nothing goes silent.
struct DriftRow {
  const char* name;
  double rate;  // A's sound per second of B's
  bool drifts;
};

class DriftingSender : public VoiceThroughRelay, public ::testing::WithParamInterface<DriftRow> {
 protected:
  // The lag at which B's block at `at` plays A's sound (B's sample at + i is A's at + i - lag),
  // judged by its last half (a step is cross-faded in over the block's first part), within
  // `span` of `near`; none when no lag there matches.
  std::optional<int64_t> lagOfBlock(int64_t at, int64_t near, int64_t span) const {
    constexpr int64_t kJudged = kTickSamples / 2;
    const int64_t from = at + kTickSamples - kJudged;
    const auto plays = [&](int64_t lag) {
      if (from - lag < 0 || from + kJudged - lag > static_cast<int64_t>(input_.size())) return false;
      for (int64_t i = from; i < from + kJudged; ++i)
        if (played_[static_cast<size_t>(i)] != throughPcmu(input_[static_cast<size_t>(i - lag)]))
          return false;
      return true;
    };
    if (plays(near)) return near;
    for (int64_t distance = 1; distance <= span; ++distance) {
      if (plays(near + distance)) return near + distance;
      if (plays(near - distance)) return near - distance;
    }
    return std::nullopt;
  }
};

TEST_P(DriftingSender, IsFollowedByMatchedPeriodsWithoutAGap) {
  const DriftRow& row = GetParam();
  constexpr int kSeconds = 60;
  constexpr double kBlockSeconds = 0.010;
  constexpr double kMatchedJoint = 0.8;
  auto voice = std::make_shared<SyntheticVoice>();
  const double start = clock_->now();
  int sent = 0, played = 0;
  while (played < kSeconds * 100) {
    // A's blocks go on its own clock, B's on ours, each at its exact time.
    const double sendAt = start + sent * kBlockSeconds / row.rate;
    const double playAt = start + (played + 1) * kBlockSeconds;
    clock_->advance(std::min(sendAt, playAt) - clock_->now());
    if (sendAt <= playAt) {
      const std::vector<int16_t> block = voice->take(kTickSamples);
      a_->sendBlock(block.data(), sendAt);
      input_.insert(input_.end(), block.begin(), block.end());
      ++sent;
      ASSERT_TRUE(pumpUntil([&] { exchange(sendAt); }, [&] { return quiet(); })) << "block " << sent;
    } else {
      playBlock(playAt);
      ++played;
    }
  }

  // From the first second on: the lag of every block, and each step of it with how alike A's
  // sound is a step apart where the head left it.
  constexpr int64_t kSettled = 8000;
  const auto first = lagOfBlock(kSettled, kMarginSamples, 4000);
  ASSERT_TRUE(first) << "B does not play A's sound";
  int64_t lag = *first;
  std::map<int64_t, int64_t> lags;  // by block
  int steps = 0;
  const auto heard = static_cast<int64_t>(played_.size());
  for (int64_t at = kSettled, last = kSettled; at + kTickSamples <= heard; at += kTickSamples) {
    const auto now = lagOfBlock(at, lag, 4 * kTickSamples);
    if (!now) continue;  // cross-faded
    if (*now != lag) {
      // The head moved as the block after the last one at the old lag began: A's sound it
      // would have gone on with, against what it played instead.
      const int64_t step = *now - lag;
      const int16_t* left = input_.data() + (last + kTickSamples - lag);
      EXPECT_GE(correlationAt(left, left, kTickSamples, static_cast<int>(-step)), kMatchedJoint)
          << "a step of " << step << " samples at B's sample " << at;
      ++steps;
      lag = *now;
    }
    lags[at] = lag;
    last = at;
  }
  // Half a second of B's play-out against A's sound, at the best lag near the head's.
  std::vector<double> pieces;
  constexpr int64_t kPiece = 4000;
  for (const auto& [at, near] : lags) {
    if ((at - kSettled) % kPiece != 0 || at + kPiece > heard) continue;
    double best = 0.0;
    for (int64_t shift = near - 200; shift <= near + 200; ++shift)
      if (at - shift >= 0 && at - shift + kPiece <= static_cast<int64_t>(input_.size()))
        best = std::max(best, correlationAt(input_.data() + (at - shift), played_.data() + at,
                                            static_cast<int>(kPiece), 0));
    pieces.push_back(best);
  }
  ASSERT_GE(pieces.size(), static_cast<size_t>(kSeconds * 2 - 4));
  std::sort(pieces.begin(), pieces.end());

  if (row.drifts)
    EXPECT_GE(steps, 10) << "the play-out followed the sender";
  else
    EXPECT_EQ(steps, 0);
  EXPECT_GE(pieces[pieces.size() / 2], 0.97);
  EXPECT_EQ(silentGaps(static_cast<size_t>(kSettled)), 0);
  EXPECT_EQ(b_->playoutFigures().latePackets, 0u);
  EXPECT_LE(b_->playoutFigures().delayMs, kMarginSamples / 8 + 20);
  EXPECT_EQ(b_->statistics().cumulativeLost, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, DriftingSender,
                         ::testing::Values(DriftRow{"HalfAPercentSlow", 0.995, true},
                                           DriftRow{"HalfAPercentFast", 1.005, true},
                                           DriftRow{"OnTime", 1.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceThroughRelay, AudioNackAtAQuarterLostIsAtLeastAsGoodAsWithoutIt) {
  constexpr int kPackets = 300;
  BestCorrelation heard[2];
  int largestDelay[2] = {};
  for (const bool nack : {false, true}) {
    if (nack) {
      TearDown();
      SetUp();
    }
    auto voice = std::make_shared<SyntheticVoice>();
    source_ = [voice](int) { return voice->take(kTickSamples); };
    a_->setNack(nack);
    b_->setNack(nack);
    relay_->setRule(LossRelay::dropShare(0.25, 11, kPackets));
    for (int i = 0; i < kPackets; ++i) {
      sendPackets(1);
      largestDelay[nack] = std::max(largestDelay[nack], b_->playoutFigures().delayMs);
    }
    heard[nack] = bestCorrelation(input_, played_, 1600);
  }
  EXPECT_GE(heard[true].value, heard[false].value);
  EXPECT_GE(heard[false].value, 0.8);
  EXPECT_EQ(heard[true].lag, heard[false].lag);
  EXPECT_LE(largestDelay[true], largestDelay[false]);
}

}  // namespace
}  // namespace mediaengine

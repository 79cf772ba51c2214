/*
 * End-to-end tests of the voice engine over loopback: sound quality per codec, digits, loss
 * figures, traffic counts, refused ports and codecs, the packet time-out and NACK. The typical
 * call test connects, starts the call, runs the virtual clock, and reads the figures once late
 * sound and reports have had time to arrive. Packet hooks and callbacks run beside the test on
 * engine threads, so what they share with it is atomic or locked. The callbacks write to globals,
 * which outlive a test, so the tests that use them reset them first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "media/engine/audio_device/synthetic_voice.h"
#include "media/engine/voice/audio_codecs.h"
#include "platform/base/virtual_clock.h"
#include "spandsp.h"
#include "voice_engine_fixture.h"

using mediaengine::CodecInst;

struct VoiceRow {
  const char* name;
  int rate;
  // Near 1 for PCMU and PCMA, which code sample by sample; lower for G729 and AMR, which model
  // speech and do not keep the exact waveform.
  double minCorrelation;
};

namespace {

CodecInst listed(const char* name, int rate = 0) {
  auto codec = mediaengine::findAudioCodec(name, 8000);
  EXPECT_TRUE(codec.has_value()) << name;
  CodecInst out = codec.value_or(CodecInst{});
  if (rate) out.rate = rate;
  return out;
}

// Clamped to what is there: empty past the end, shorter than asked near it, so a caller that needs
// the full count has to check the size.
std::vector<int16_t> slice(const std::vector<int16_t>& samples, size_t from, size_t count) {
  if (from >= samples.size()) return {};
  const size_t to = std::min(samples.size(), from + count);
  return {samples.begin() + static_cast<long>(from), samples.begin() + static_cast<long>(to)};
}

std::mutex g_voiceTestLock;
std::vector<std::pair<int, char>> g_voiceTestDigits;
std::atomic<int> g_voiceTestTimeouts{0};
std::atomic<int> g_voiceTestTimeoutChannel{-1};

int collectDigit(int channel, char digit) {
  std::lock_guard guard(g_voiceTestLock);
  g_voiceTestDigits.emplace_back(channel, digit);
  return 0;
}

int countTimeout(int channel) {
  // Stored before the count goes up, so whoever sees the new count also sees its channel.
  g_voiceTestTimeoutChannel = channel;
  ++g_voiceTestTimeouts;
  return 0;
}

}  // namespace

class VoiceCodecLoopbackTest : public VoiceLoopbackTest,
                               public ::testing::WithParamInterface<VoiceRow> {};

TEST_P(VoiceCodecLoopbackTest, ThreeSecondsOfVoiceArrive) {
  const VoiceRow row = GetParam();
  const CodecInst codec = listed(row.name, row.rate);
  std::mutex lock;
  std::vector<int> sentTypes;
  impairSentPackets([&](uint8_t payloadType, uint16_t) {
    std::lock_guard guard(lock);
    sentTypes.push_back(payloadType);
    return false;
  });
  connect(codec);
  startCall();
  runFor(3000);
  ASSERT_EQ(engineA_->StopSend(channelA_), 0);
  runFor(150);

  mediaengine::CallStatistics received;
  ASSERT_EQ(engineB_->GetRTCPStatistics(channelB_, received), 0);
  // 150 packets of 20 ms in three seconds of the call's clock.
  EXPECT_GE(received.packetsReceived, 145u);
  EXPECT_EQ(received.cumulativeLost, 0u);
  {
    std::lock_guard guard(lock);
    for (const int type : sentTypes) ASSERT_EQ(type, codec.pltype);
  }

  // One and a half seconds from the middle of the call, found in B's playout within 200 ms.
  const auto spoken = slice(deviceA_->recorded(), 8000, 12000);
  // Starts at the same sample as the spoken part, one second in, with 1600 more samples (200 ms at
  // 8000 Hz) so that all 12000 still fit at the largest lag searched.
  const auto heard = slice(deviceB_->played(), 8000, 12000 + 1600);
  ASSERT_EQ(spoken.size(), 12000u);
  const auto best = mediaengine::bestCorrelation(spoken, heard, 1600);
  EXPECT_GE(best.value, row.minCorrelation) << "lag " << best.lag;
  // Correlation does not notice a change of loudness, so the levels are compared too, over the
  // same 12000 samples at the lag found.
  const double ratio = mediaengine::rmsOf(heard.data() + best.lag, 12000) /
                       mediaengine::rmsOf(spoken.data(), 12000);
  EXPECT_GT(ratio, 0.5);
  EXPECT_LT(ratio, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VoiceCodecLoopbackTest,
                         ::testing::Values(VoiceRow{"PCMU", 0, 0.99}, VoiceRow{"PCMA", 0, 0.99},
                                           VoiceRow{"G729", 0, 0.85},
                                           VoiceRow{"AMR", 12200, 0.85},
                                           VoiceRow{"AMR", 4750, 0.85}),
                         [](const auto& info) {
                           // Test names must be unique, and the rate tells the two AMR rows apart:
                           // AMR12200 and AMR4750.
                           return std::string(info.param.name) +
                                  (info.param.rate ? std::to_string(info.param.rate) : "");
                         });

TEST_F(VoiceLoopbackTest, DigitsArriveOnceEachInOrder) {
  {
    std::lock_guard guard(g_voiceTestLock);
    g_voiceTestDigits.clear();
  }
  std::atomic<int> eventPackets{0};
  impairSentPackets([&](uint8_t payloadType, uint16_t) {
    if (payloadType == mediaengine::kTelephoneEventPayloadType) ++eventPackets;
    return false;
  });
  connect(listed("PCMU"));
  ASSERT_EQ(engineB_->SetDtmfCb(channelB_, collectDigit), 0);
  startCall();
  runFor(100);
  const std::string digits = "0123456789*#";
  for (size_t i = 0; i < digits.size(); ++i) {
    // The position in the string is the event code: 0 to 9 for the digits, 10 for the star and 11
    // for the hash.
    const int code = static_cast<int>(i);
    // Tried again a tick later for as long as the engine refuses it. runUntil() returns on the
    // first success without asking again, so each digit is sent once.
    ASSERT_TRUE(runUntil([&] { return engineA_->SendTelephoneEvent(channelA_, code, true, 160, 10) == 0; },
                         2000))
        << digits[i];
    EXPECT_EQ(engineA_->PlayDtmfTone(code, 200, 10), 0);
  }
  ASSERT_TRUE(runUntil(
      [&] {
        std::lock_guard guard(g_voiceTestLock);
        return g_voiceTestDigits.size() >= digits.size();
      },
      3000));
  // Runs on after the twelfth digit, so that one reported twice would show up.
  runFor(200);
  // Taken only after the last step, because collectDigit() would block an engine thread on this
  // lock while the call runs.
  std::lock_guard guard(g_voiceTestLock);
  std::string got;
  for (const auto& [channel, digit] : g_voiceTestDigits) {
    EXPECT_EQ(channel, channelB_);
    got += digit;
  }
  EXPECT_EQ(got, digits);
  // Eight growing packets (the last already ending) and two more end packets per digit.
  EXPECT_EQ(eventPackets.load(), 10 * static_cast<int>(digits.size()));
  mediaengine::CallStatistics atB;
  ASSERT_EQ(engineB_->GetRTCPStatistics(channelB_, atB), 0);
  EXPECT_EQ(atB.cumulativeLost, 0u) << "event packets are part of the stream";

  // The local tones reached A's loudspeaker: an independent DTMF receiver hears every digit.
  const auto played = deviceA_->played();
  // With no callback the receiver collects the digits for dtmf_rx_get(); with no state passed in
  // it allocates its own, which dtmf_rx_free() gives back.
  dtmf_rx_state_t* receiver = dtmf_rx_init(nullptr, nullptr, nullptr);
  ASSERT_NE(receiver, nullptr);
  dtmf_rx(receiver, played.data(), static_cast<int>(played.size()));
  char heard[64] = {};
  dtmf_rx_get(receiver, heard, sizeof heard - 1);
  dtmf_rx_free(receiver);
  EXPECT_EQ(std::string(heard), digits);
}

TEST_F(VoiceLoopbackTest, EveryTenthPacketDroppedShowsInTheStatistics) {
  std::atomic<int> dropped{0};
  std::atomic<int> audioPackets{0};
  std::atomic<int> lastSequence{-1};
  impairSentPackets([&](uint8_t, uint16_t sequence) {
    lastSequence = sequence;
    // Drops packets 10, 20, 30 and so on: 15 out of 150.
    if (++audioPackets % 10 == 0) {
      ++dropped;
      return true;
    }
    return false;
  });
  connect(listed("PCMU"));
  keepRealTime();
  startCall();
  runFor(3000);
  ASSERT_EQ(engineA_->StopSend(channelA_), 0);
  // The last reports cross: B's report reaches A with every packet A sent (the last may be one
  // of the dropped), and A's report has been answered (the round trip).
  EXPECT_TRUE(runUntil(
      [&] {
        const mediaengine::PeerReport report = engineA_->GetPeerReport(channelA_);
        // The 16-bit difference stays right when sequence numbers wrap: 2 after a report of 65535
        // is 3 behind. The cast drops the upper bits of extendedMax, which count the wraps. One
        // behind is enough, as B cannot know of a last packet that was dropped.
        const auto behind = static_cast<uint16_t>(lastSequence.load() - static_cast<uint16_t>(report.extendedMax));
        return report.received && behind <= 1;
      },
      10'000));

  mediaengine::CallStatistics atB;
  ASSERT_EQ(engineB_->GetRTCPStatistics(channelB_, atB), 0);
  // A drop at the very end leaves no gap that B could see: if the 150th packet is the last and is
  // dropped, B counts 14 of 15.
  EXPECT_NEAR(static_cast<double>(atB.cumulativeLost), dropped.load(), 1.0);
  // In 256ths: a tenth lost is 25.6.
  EXPECT_NEAR(atB.fractionLost, 26.0, 8.0);
  EXPECT_GE(atB.packetsReceived, 130u);

  const mediaengine::PeerReport report = engineA_->GetPeerReport(channelA_);
  ASSERT_TRUE(report.received);
  EXPECT_NEAR(report.cumulativeLost, static_cast<double>(atB.cumulativeLost), 3.0);
  mediaengine::CallStatistics atA;
  ASSERT_EQ(engineA_->GetRTCPStatistics(channelA_, atA), 0);
  EXPECT_GT(atA.rttMs, 0);
  EXPECT_EQ(atA.packetsSent + static_cast<unsigned>(dropped.load()),
            static_cast<unsigned>(audioPackets.load()));

  // Sent audio books payload + 54 per packet handed to the network, all on mobile.
  int64_t start = 0, sendMobile = 0, receiveMobile = 0, sendWifi = 0, receiveWifi = 0;
  ASSERT_EQ(engineA_->getNetworkStatistic(channelA_, start, sendMobile, receiveMobile, sendWifi,
                                          receiveWifi),
            0);
  EXPECT_GT(start, 0);
  // Dropped packets are booked as well, since audioPackets counts them: 150 packets with 160 bytes
  // each, 20 ms of PCMU, make 32100.
  EXPECT_EQ(sendMobile, static_cast<int64_t>(audioPackets.load()) * (160 + 54));
  EXPECT_EQ(sendWifi, 0);
  ASSERT_EQ(engineB_->getNetworkStatistic(channelB_, start, sendMobile, receiveMobile, sendWifi,
                                          receiveWifi),
            0);
  EXPECT_GE(receiveMobile, static_cast<int64_t>(atB.packetsReceived) * (12 + 160 + 42));
}

TEST_F(VoiceLoopbackTest, NetworkKindBooksTrafficFromThenOn) {
  connect(listed("PCMA"));
  // True means Wi-Fi; set before the call starts, so nothing may land on mobile.
  ASSERT_EQ(engineA_->SetNetworkType(channelA_, true), 0);
  startCall();
  runFor(500);
  int64_t start = 0, sendMobile = 0, receiveMobile = 0, sendWifi = 0, receiveWifi = 0;
  engineA_->getNetworkStatistic(channelA_, start, sendMobile, receiveMobile, sendWifi, receiveWifi);
  EXPECT_EQ(sendMobile, 0);
  EXPECT_GT(sendWifi, 0);
  EXPECT_EQ(sendWifi % (160 + 54), 0);
}

TEST_F(VoiceLoopbackTest, APortHeldByAnotherChannelIsRefused) {
  connect(listed("PCMU"));
  const int second = engineA_->CreateChannel();
  ASSERT_GE(second, 0);
  EXPECT_EQ(engineA_->SetLocalReceiver(second, portA_, portA_ + 1, nullptr, nullptr), -1);
  EXPECT_EQ(engineA_->LastError(), mediaengine::kVoiceErrorSocket);
  EXPECT_EQ(engineA_->SetLocalReceiver(second, portB_, portB_ + 1, nullptr, nullptr), -1)
      << "held by the other engine";
  const int free = freeEvenPortPair();
  EXPECT_EQ(engineA_->SetLocalReceiver(second, free, free + 1, nullptr, nullptr), 0);
}

TEST_F(VoiceLoopbackTest, RefusesCodecsItDoesNotCarry) {
  connect(listed("PCMU"));
  // Starts from a valid entry, so that only the name and payload type can be the reason for a
  // refusal. The new names are as long as PCMU, so they fit in plname.
  CodecInst silk = listed("PCMU");
  std::strcpy(silk.plname, "SILK");
  silk.pltype = 111;
  EXPECT_EQ(engineA_->SetSendCodec(channelA_, silk), -1);
  EXPECT_EQ(engineA_->SetRecPayloadType(channelA_, silk), -1);
  CodecInst ilbc = silk;
  std::strcpy(ilbc.plname, "iLBC");
  ilbc.pltype = 97;
  EXPECT_EQ(engineA_->SetSendCodec(channelA_, ilbc), -1);
  EXPECT_EQ(engineA_->SetSendCodec(channelA_, listed("AMR", 9999)), -1) << "no AMR mode at that rate";
  for (int i = 0; i < engineA_->NumOfCodecs(); ++i) {
    CodecInst codec;
    ASSERT_EQ(engineA_->GetCodec(i, codec), 0);
    EXPECT_STRNE(codec.plname, "SILK");
    EXPECT_STRNE(codec.plname, "iLBC");
  }
  EXPECT_EQ(engineA_->SetSendCodec(99, listed("PCMU")), -1);
  EXPECT_EQ(engineA_->LastError(), mediaengine::kVoiceErrorChannelNotValid);
}

TEST(VoicePacketTimeoutTest, FiresOnceWhileReceivingAndNeverWhileStopped) {
  auto clock = std::make_shared<foundation::VirtualClock>(1000.0);
  // The time-out is judged on this clock, so it is set before the engine is built; being virtual,
  // it lets seconds pass without waiting for them.
  foundation::setClock(clock);
  mediaengine::Environment environment;
  environment.bindAddress = "127.0.0.1";
  mediaengine::setEnvironment(environment);
  g_voiceTestTimeouts = 0;
  {
    mediaengine::VoiceEngineImpl engine;
    ASSERT_EQ(engine.Init(), 0);
    const int listening = engine.CreateChannel();
    const int stopped = engine.CreateChannel();
    // Both channels are set up alike; only StartReceive() will tell them apart, so a time-out from
    // the other one would be wrong.
    for (const int channel : {listening, stopped}) {
      const int port = freeEvenPortPair();
      ASSERT_EQ(engine.SetLocalReceiver(channel, port, port + 1, nullptr, nullptr), 0);
      ASSERT_EQ(engine.SetMediaTimeoutCb(channel, countTimeout), 0);
      ASSERT_EQ(engine.SetPacketTimeoutNotification(channel, true, 1), 0);
    }
    ASSERT_EQ(engine.StartReceive(listening), 0);  // the time-out counts from here
    clock->advance(0.6);
    // A plain wait of 60 ms in real time, to give the engine a chance to fire too early: at 0.6 s
    // the limit of 1 s is not reached, at 1.2 s below it is.
    waitFor([] { return false; }, 60);
    EXPECT_EQ(g_voiceTestTimeouts.load(), 0);
    clock->advance(0.6);
    EXPECT_TRUE(waitFor([] { return g_voiceTestTimeouts.load() > 0; }, 20'000));
    EXPECT_EQ(g_voiceTestTimeoutChannel.load(), listening);
    // Long enough for several more time-outs if the notice repeated.
    clock->advance(5.0);
    waitFor([] { return false; }, 100);
    EXPECT_EQ(g_voiceTestTimeouts.load(), 1);
    engine.Terminate();
  }
  foundation::setClock(nullptr);
  mediaengine::setEnvironment({});
}

TEST_F(VoiceLoopbackTest, WithNackOnTheReceiverAsksForTheLostPacketsOnly) {
  std::mutex lock;
  std::set<uint16_t> dropped;
  std::atomic<int> audioPackets{0};
  // A quarter lost, in runs: enough for the receiver to start holding packets back.
  impairSentPackets([&](uint8_t, uint16_t sequence) {
    // Drops packets 15 to 19 of each 20, five in a row: 25 of the 100 in two seconds.
    if (++audioPackets % 20 >= 15) {
      std::lock_guard guard(lock);
      dropped.insert(sequence);
      return true;
    }
    return false;
  });
  connect(listed("PCMU"));
  ASSERT_EQ(engineB_->SetNACKStatus(channelB_, true, 1000), 0);
  keepRealTime();
  startCall();
  runFor(2000);
  ASSERT_EQ(engineA_->StopSend(channelA_), 0);
  runFor(700);
  runUntil([&] { return !engineA_->GetNackedByPeer(channelA_).empty(); }, 10'000);
  const std::vector<uint16_t> asked = engineA_->GetNackedByPeer(channelA_);
  EXPECT_FALSE(asked.empty());
  {
    // Not held into the engine: its sending thread takes this lock under the channel's.
    std::lock_guard guard(lock);
    // Checks one way only: not every dropped packet has to be asked for, but nothing that was let
    // through may be.
    for (const uint16_t sequence : asked) EXPECT_TRUE(dropped.count(sequence)) << sequence;
  }
  EXPECT_TRUE(engineB_->GetNackedByPeer(channelB_).empty());
  EXPECT_EQ(engineA_->SetNACKStatus(99, true, 1000), -1);
}

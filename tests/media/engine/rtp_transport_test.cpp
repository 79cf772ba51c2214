// The sender's packet history and the random start of every stream.

#include "media/engine/transport/rtp_transport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/engine/rtp_video/rtp_packet_history.h"
#include "media/engine/voice/audio_codecs.h"
#include "media/engine/voice/voice_channel.h"
#include "media/testing/free_ports.h"
#include "voice_engine_fixture.h"

namespace mediaengine {
namespace {

TEST(RtpPacketHistory, KeepsTheNewestPacketsItHasRoomFor) {
  RtpPacketHistory history;
  EXPECT_EQ(history.capacity(), 200u);
  for (int n = 0; n < 250; ++n)
    history.store(static_cast<uint16_t>(65500 + n), {static_cast<uint8_t>(n)});  // across the wrap
  EXPECT_EQ(history.size(), 200u);
  EXPECT_EQ(history.find(65500), nullptr);
  ASSERT_NE(history.find(static_cast<uint16_t>(65500 + 50)), nullptr);
  EXPECT_EQ(history.find(static_cast<uint16_t>(65500 + 249))->front(), 249);
  history.setCapacity(100);
  EXPECT_EQ(history.find(static_cast<uint16_t>(65500 + 149)), nullptr);
  EXPECT_NE(history.find(static_cast<uint16_t>(65500 + 150)), nullptr);
}

TEST(RtpTransport, KeepsAThousandPacketsWhileNackIsOnAndTwoHundredOtherwise) {
  RtpTransport transport({{0, 8000}});
  EXPECT_EQ(transport.historyCapacity(), RtpPacketHistory::kPacketsWithoutNack);
  transport.setNackHistory(true);
  EXPECT_EQ(transport.historyCapacity(), 1000u);
  transport.setNackHistory(false);
  EXPECT_EQ(transport.historyCapacity(), 200u);
}

TEST(RtpTransport, EveryVoiceStreamStartsAtARandomSequenceNumberAndTimeStamp) {
  RtpTransport receiver({{0, 8000}});
  const int port = freeEvenPortPair();
  ASSERT_EQ(receiver.bind("127.0.0.1", port, port + 1), 0);
  const CodecInst pcmu = *findAudioCodec("PCMU", 8000);
  std::vector<std::unique_ptr<VoiceChannel>> senders;
  for (int id = 0; id < 2; ++id) {
    auto sender = std::make_unique<VoiceChannel>(id, "127.0.0.1", nullptr);
    ASSERT_EQ(sender->setSendDestination(port, "127.0.0.1", port + 1), 0);
    ASSERT_EQ(sender->setSendCodec(pcmu), 0);
    ASSERT_EQ(sender->setSending(true), 0);
    const std::vector<int16_t> block(kVoiceTickSamples, 0);
    sender->sendBlock(block.data(), 1000.0);
    sender->sendBlock(block.data(), 1000.0);
    senders.push_back(std::move(sender));
  }
  std::vector<RtpPacket> packets;
  ASSERT_TRUE(waitFor([&] {
    receiver.receive(packets);
    return packets.size() >= 2;
  }, 10'000));
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_NE(packets[0].ssrc, packets[1].ssrc);
  EXPECT_FALSE(packets[0].sequence == packets[1].sequence && packets[0].timestamp == packets[1].timestamp)
      << "two streams, one start";
  for (const RtpPacket& first : packets)
    EXPECT_FALSE(first.sequence == 0 && first.timestamp == 0) << "a fixed start";
}

}  // namespace
}  // namespace mediaengine

// The sender's packet history, the random start of every stream and the peer's reports.

#include "media/engine/transport/rtp_transport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/engine/rtp_video/rtcp_reports.h"
#include "media/engine/rtp_video/rtp_packet_history.h"
#include "media/engine/rtp_video/video_rtp_socket.h"
#include "media/engine/transport/media_clock.h"
#include "media/engine/voice/audio_codecs.h"
#include "media/engine/voice/voice_channel.h"
#include "media/testing/free_ports.h"
#include "platform/base/virtual_clock.h"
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

// A report block counts only when it is on our stream and lies wholly within the datagram: a
// sender report cut short after its sender part still declares the block's length.
TEST(RtpTransport, TakesAPeerReportBlockOnlyOnItsStreamAndWithinTheDatagram) {
  const struct {
    const char* name;
    bool otherStream;
    size_t keptBytes;  // 0: all
    bool counts;
  } cases[] = {{"whole", false, 0, true}, {"cut after the sender part", false, 28, false},
               {"on another stream", true, 0, false}};
  for (const auto& c : cases) {
    RtpTransport receiver({{0, 8000}});
    const int port = freeEvenPortPair();
    ASSERT_EQ(receiver.bind("127.0.0.1", port, port + 1), 0) << c.name;
    RtcpReportBlock block;
    block.ssrc = c.otherStream ? receiver.sendSsrc() + 1 : receiver.sendSsrc();
    block.fractionLost = 77;
    block.cumulativeLost = 5;
    block.extendedMax = 1234;
    block.jitter = 9;
    const RtcpSenderInfo sender{ntpTimeOf(1.7e9), 160, 10, 1600};
    std::vector<uint8_t> report = buildRtcpReport(0x5EED, &sender, &block, "peer");
    if (c.keptBytes) report.resize(c.keptBytes);
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port + 1));
    const auto* address = reinterpret_cast<const sockaddr*>(&to);
    ASSERT_EQ(::sendto(socket, report.data(), report.size(), 0, address, sizeof to),
              static_cast<ssize_t>(report.size()));
    ::close(socket);
    std::vector<RtpPacket> packets;
    ASSERT_TRUE(waitFor([&] {
      receiver.receive(packets);
      return receiver.rtcpPacketsReceived() > 0;
    }, 30'000)) << c.name;
    const PeerReport seen = receiver.peerReport();
    EXPECT_EQ(seen.received, c.counts) << c.name;
    if (!c.counts) continue;
    EXPECT_EQ(seen.fractionLost, 77) << c.name;
    EXPECT_EQ(seen.cumulativeLost, 5) << c.name;
    EXPECT_EQ(seen.extendedMax, 1234u) << c.name;
    EXPECT_EQ(seen.jitter, 9u) << c.name;
  }
}

// One RTP datagram from a plain socket to 127.0.0.1:port.
void sendRtpDatagram(int port) {
  const uint8_t payload[160] = {};
  const auto packet = buildRtpPacket(0, false, 1, 160, 0x1234, payload, sizeof payload);
  const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  EXPECT_EQ(::sendto(socket, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to),
            static_cast<ssize_t>(packet.size()));
  ::close(socket);
}

// The kernel stamps datagrams as they come in only while some socket wants receive stamps, and
// switches that on a moment after the first one asks (on a loaded machine, long enough for a
// datagram to come in unstamped: it is then stamped when read). A socket that wants stamps for
// as long as this lives, and a datagram of its own seen stamped before it was read, make sure
// the kernel stamps what comes in. False when it never did within 30 s.
class KernelStampsArrivals {
 public:
  KernelStampsArrivals() : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~KernelStampsArrivals() { ::close(socket_); }

  bool wait() const {
    const int on = 1;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof self;
    if (setsockopt(socket_, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on) != 0 ||
        ::bind(socket_, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&self), &length) != 0)
      return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      const uint8_t probe = 1;
      ::sendto(socket_, &probe, 1, 0, reinterpret_cast<const sockaddr*>(&self), sizeof self);
      pollfd waiting{socket_, POLLIN, 0};
      if (::poll(&waiting, 1, 1000) != 1) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      uint8_t byte = 0;
      iovec data{&byte, 1};
      alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timeval))];
      msghdr message{};
      message.msg_iov = &data;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      if (::recvmsg(socket_, &message, 0) < 0) continue;
      timeval read{};
      gettimeofday(&read, nullptr);
      for (cmsghdr* part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SO_TIMESTAMP) continue;
        timeval stamp{};
        std::memcpy(&stamp, CMSG_DATA(part), sizeof stamp);
        const double waited = static_cast<double>(read.tv_sec - stamp.tv_sec) +
                              static_cast<double>(read.tv_usec - stamp.tv_usec) * 1e-6;
        if (waited >= 0.015) return true;
      }
    }
    return false;
  }

 private:
  const int socket_;
};

// A datagram arrived when the kernel took it in, not when a (late) network thread read it; on a
// test's clock, when it was read. Voice reads through oRTP, video its own sockets. The datagram
// is read 100 ms after the socket showed it waiting (a loaded machine may be slow to get it
// there, never to stamp it once there).
TEST(MediaClock, ADatagramArrivedWhenTheKernelTookItIn) {
  const KernelStampsArrivals stamps;
  ASSERT_TRUE(stamps.wait()) << "the kernel stamps no datagram as it comes in";
  for (const bool video : {false, true}) {
    for (const bool injected : {false, true}) {
      const auto testClock = std::make_shared<foundation::VirtualClock>(500.0);
      const MediaClock clock = injected ? MediaClock(testClock) : MediaClock();
      const int port = freeEvenPortPair();
      RtpTransport transport({{0, 8000}});
      VideoRtpSocket socket;
      ASSERT_EQ(video ? socket.bind("127.0.0.1", port, port + 1)
                      : transport.bind("127.0.0.1", port, port + 1),
                0);
      const double sent = clock.now();
      sendRtpDatagram(port);
      pollfd waiting{video ? socket.rtpSocket() : transport.rtpSocket(), POLLIN, 0};
      ASSERT_EQ(::poll(&waiting, 1, 30'000), 1);
      const double there = clock.now();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a late network thread
      testClock->advance(0.1);
      const double read = clock.now();
      std::vector<RtpPacket> packets;
      std::vector<uint8_t> datagram;
      timespec received{};
      double arrival = 0.0;
      ASSERT_TRUE(waitFor([&] {
        if (video) {
          if (socket.receive(false, datagram, &received) < 0) return false;
          arrival = clock.read().arrival(received);
          return true;
        }
        transport.receive(packets, clock);
        if (packets.empty()) return false;
        arrival = packets.front().arrival;
        return true;
      }, 30'000));
      const std::string row = std::string(video ? "video" : "voice") + (injected ? ", test clock" : "");
      if (injected) {
        EXPECT_EQ(arrival, read) << row;
      } else {
        EXPECT_GE(arrival, sent - 0.001) << row;
        EXPECT_LE(arrival, there + 0.001) << row;
        EXPECT_LT(arrival, read - 0.05) << row;
      }
    }
  }
}

}  // namespace
}  // namespace mediaengine

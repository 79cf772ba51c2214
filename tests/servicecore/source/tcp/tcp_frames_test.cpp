// Frames from the service to the client over loopback: reassembly, heartbeats, the size limit
// and the peer's close.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servicecore/source/qverrors.h"
#include "tests/servicecore/source/tcp/tcp_fixture.h"

namespace {

using FramesTest = TcpTransportTest;

bool framesArrived(std::size_t count) {
  return LinkRecorder::waitFor([&](const LinkLog& log) { return log.frames.size() >= count; });
}

// Sends bytes and waits until the client has received something.
void sendAndAwaitReceive(loopback::LoopbackService& service, const std::string& bytes) {
  const int before = LinkRecorder::log().receives;
  ASSERT_TRUE(service.sendRaw(bytes));
  ASSERT_TRUE(LinkRecorder::waitFor([&](const LinkLog& log) { return log.receives > before; }));
}

TEST_F(FramesTest, FramesSplitAtEveryByteArriveOnceAndWhole) {
  connectLink();
  const std::string first = rawFrame(std::string(200, 'a'));  // two-byte length
  const std::string second = rawFrame("bc");
  const std::string stream = first + second;
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    LinkRecorder::clear();
    sendAndAwaitReceive(*service_, stream.substr(0, cut));
    ASSERT_TRUE(service_->sendRaw(stream.substr(cut)));
    ASSERT_TRUE(framesArrived(2));
    EXPECT_EQ(LinkRecorder::log().frames, (std::vector<std::string>{first, second}));
  }
}

TEST_F(FramesTest, FrameFedByteByByteArrivesOnceAfterItsLastByte) {
  connectLink();
  const std::string frame = rawFrame(std::string(20000, 'z'));  // three-byte length
  const std::string head = frame.substr(0, 8);
  for (char byte : head) sendAndAwaitReceive(*service_, std::string(1, byte));
  EXPECT_TRUE(LinkRecorder::log().frames.empty());
  ASSERT_TRUE(service_->sendRaw(frame.substr(head.size())));
  ASSERT_TRUE(framesArrived(1));
  EXPECT_EQ(LinkRecorder::log().frames, std::vector<std::string>{frame});
}

TEST_F(FramesTest, CoalescedFramesAndHeartbeatUnitsArriveInOrder) {
  connectLink();
  const std::string a = envelopeFrame(29, 7, 10);
  const std::string b = rawFrame(std::string(5000, 'b'));
  const std::string c = envelopeFrame(19, 0);
  ASSERT_TRUE(service_->sendRaw(std::string(1, '\0') + a + std::string(2, '\0') + b + c));
  ASSERT_TRUE(framesArrived(3));
  const LinkLog log = LinkRecorder::log();
  EXPECT_EQ(log.frames, (std::vector<std::string>{a, b, c}));
  EXPECT_FALSE(log.hasLine("heart("));
}

TEST_F(FramesTest, LoneHeartbeatBytesAreConsumedAndLogged) {
  connectLink();
  const struct {
    std::string bytes;
    const char* line;
  } cases[] = {{std::string(1, '\0'), "standard keep alive received heart(0)"},
               {std::string(2, '\0'), "standard keep alive received heart(00)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    LinkRecorder::clear();
    sendAndAwaitReceive(*service_, c.bytes);
    // Nothing of the heartbeat is left in front of the next frame.
    const std::string next = rawFrame("after");
    ASSERT_TRUE(service_->sendRaw(next));
    ASSERT_TRUE(framesArrived(1));
    EXPECT_EQ(LinkRecorder::log().frames, std::vector<std::string>{next});
    EXPECT_TRUE(LinkRecorder::log().hasLine(c.line));
  }
}

TEST_F(FramesTest, FrameOfExactlyOneMebibyteIsAccepted) {
  connectLink();
  const std::string frame = rawFrame(std::string(1048576, 'm'));
  ASSERT_TRUE(service_->sendRaw(frame));
  ASSERT_TRUE(framesArrived(1));
  const LinkLog log = LinkRecorder::log();
  ASSERT_EQ(log.frames.size(), 1u);
  EXPECT_EQ(log.frames[0].size(), 1048579u);
  EXPECT_TRUE(log.frames[0] == frame);
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(FramesTest, BadLengthsDropTheLinkWith171309) {
  const struct {
    const char* name;
    std::string head;
  } cases[] = {
      {"one byte over 1 MiB", varint(1048577)},
      {"negative", varint(0xfffffffeu)},
      {"varint that never ends", std::string(10, '\x81')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkRecorder::clear();
    connectLink();
    const std::string before = rawFrame("kept");
    ASSERT_TRUE(service_->sendRaw(before + c.head + std::string(64, 'x') + rawFrame("lost")));
    ASSERT_TRUE(LinkRecorder::waitFor([](const LinkLog& log) { return !log.errors.empty(); }));
    ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.linksOpen == 0; }));
    const LinkLog log = LinkRecorder::log();
    EXPECT_EQ(log.frames, std::vector<std::string>{before});
    ASSERT_EQ(log.reasons(), std::vector<int32_t>{kErrLinkFrameLength});
    EXPECT_EQ(log.errors[0].host, "127.0.0.1");
    EXPECT_EQ(log.errors[0].port, service_->port());
    EXPECT_EQ(send(envelopeFrame(29, 2)), kTransportNoLink);
  }
}

TEST_F(FramesTest, PeerCloseGives171307) {
  connectLink();
  ASSERT_TRUE(service_->dropLink());
  ASSERT_TRUE(LinkRecorder::waitFor([](const LinkLog& log) { return !log.errors.empty(); }));
  const LinkLog log = LinkRecorder::log();
  ASSERT_EQ(log.reasons(), std::vector<int32_t>{kErrLinkPeerClosed});
  EXPECT_EQ(log.errors[0].host, "127.0.0.1");
  EXPECT_EQ(log.errors[0].port, service_->port());
  EXPECT_TRUE(log.hasLine("eof closed by remote"));
  EXPECT_EQ(send(envelopeFrame(29, 2)), kTransportNoLink);
}

}  // namespace

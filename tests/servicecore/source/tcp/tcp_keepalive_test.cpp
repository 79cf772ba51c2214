// Heartbeats, the keep-alive timer on the process clock, and the passes that end a silent link.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servicecore/source/qverrors.h"
#include "servicecore/source/tcp/eXtl_tcp.h"
#include "tests/servicecore/source/tcp/tcp_fixture.h"

namespace {

using KeepAliveTest = TcpTransportTest;
using loopback::HeartbeatAnswer;

bool heartbeatsSeen(loopback::LoopbackService& service, std::size_t count) {
  return service.waitFor([&](const auto& counts) { return counts.heartbeats >= count; });
}

TEST_F(KeepAliveTest, AnsweredHeartbeatsKeepTheLinkAndAskForARelogin) {
  connectLink();
  for (HeartbeatAnswer answer : {HeartbeatAnswer::kOneByte, HeartbeatAnswer::kTwoBytes}) {
    SCOPED_TRACE(static_cast<int>(answer));
    service_->setHeartbeatAnswer(answer);
    LinkRecorder::clear();
    const std::size_t before = service_->counts().heartbeats;
    EXPECT_EQ(transport_.keepAlive(0), 15);  // the default interval of 15000 ms
    // The pass waits for the answer only so long: on a busy machine it may return first.
    EXPECT_TRUE(heartbeatsSeen(*service_, before + 1));
    EXPECT_EQ(service_->counts().heartbeats, before + 1);
    // The answer counts once it is received; its log line follows.
    const char* line = answer == HeartbeatAnswer::kOneByte ? "heart(0)" : "heart(00)";
    EXPECT_TRUE(LinkRecorder::waitFor([&](const LinkLog& log) { return log.hasLine(line); }));
    const LinkLog log = LinkRecorder::log();
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(log.relogins, 1);
  }
}

TEST_F(KeepAliveTest, HeartbeatIsTwoZeroBytes) {
  service_->setHeartbeatAnswer(HeartbeatAnswer::kNone);
  connectLink();
  transport_.keepAlive(0);
  ASSERT_TRUE(heartbeatsSeen(*service_, 1));
  // Bytes the service has not taken as frames: a whole heartbeat, no frame, no half.
  EXPECT_EQ(service_->counts().frames, 1u);
  const std::string after = envelopeFrame(29, 2);
  ASSERT_EQ(send(after), kTransportSent);
  ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.frames == 2; }));
  EXPECT_TRUE(service_->frames()[1].frame == after);
}

TEST_F(KeepAliveTest, TimerRunsAPassOnlyOnceTheIntervalHasPassed) {
  connectLink();
  transport_.setKeepaliveInterval(60000);
  EXPECT_EQ(transport_.keepAlive(1), 60);
  clock_->advance(45);
  EXPECT_EQ(transport_.keepAlive(1), 15);
  EXPECT_EQ(service_->counts().heartbeats, 0u);
  clock_->advance(15);
  EXPECT_EQ(transport_.keepAlive(1), 60);
  EXPECT_TRUE(heartbeatsSeen(*service_, 1));
  EXPECT_EQ(transport_.keepAlive(1), 60);
  EXPECT_EQ(transport_.keepAlive(0), 60);  // forced: at once
  EXPECT_TRUE(heartbeatsSeen(*service_, 2));
  EXPECT_EQ(service_->counts().heartbeats, 2u);
  EXPECT_EQ(LinkRecorder::log().relogins, 2);
}

TEST_F(KeepAliveTest, IntervalSetBeforeStartIsKept) {
  transport_.quit();
  transport_.setKeepaliveInterval(180000);
  ASSERT_EQ(transport_.init(LinkRecorder::ops()), 0);
  EXPECT_EQ(transport_.keepAlive(1), 180);
}

TEST_F(KeepAliveTest, WithoutIntervalNoHeartbeatIsSentButTheLinkIsChecked) {
  connectLink();
  transport_.setKeepaliveInterval(0);
  for (int pass = 0; pass < 5; ++pass) EXPECT_EQ(transport_.keepAlive(0), 0);
  // Frames are written in order: a heartbeat of the passes would have come first.
  ASSERT_EQ(send(envelopeFrame(29, 2)), kTransportSent);
  ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.frames == 2; }));
  EXPECT_EQ(service_->counts().heartbeats, 0u);
  EXPECT_EQ(LinkRecorder::log().relogins, 5);
  EXPECT_EQ(service_->counts().linksOpen, 1u);
}

TEST_F(KeepAliveTest, PassWithoutLinkFires171303Once) {
  EXPECT_EQ(transport_.keepAlive(0), 15);
  const LinkLog log = LinkRecorder::log();
  ASSERT_EQ(log.reasons(), std::vector<int32_t>{kErrLinkKeepAliveNoLink});
  EXPECT_EQ(log.errors[0].host, "");
  EXPECT_EQ(log.errors[0].port, 0);
  EXPECT_EQ(log.relogins, 0);
}

TEST_F(KeepAliveTest, UnansweredHeartbeatsThatLeaveTheDeviceDoNotEndTheLink) {
  service_->setHeartbeatAnswer(HeartbeatAnswer::kNone);
  connectLink();
  for (int pass = 1; pass <= 6; ++pass) transport_.keepAlive(0);
  ASSERT_TRUE(heartbeatsSeen(*service_, 6));
  const LinkLog log = LinkRecorder::log();
  EXPECT_TRUE(log.errors.empty());
  EXPECT_EQ(log.relogins, 6);
  EXPECT_EQ(service_->counts().linksOpen, 1u);
}

TEST_F(KeepAliveTest, FourthPassWithoutAnswerEndsTheLinkWith171300) {
  // The system cannot say what is still queued, so no heartbeat is taken back.
  eXtl_tcp::setQueuedBytesQuery([](int, int*) { return -1; });
  service_->setHeartbeatAnswer(HeartbeatAnswer::kNone);
  connectLink();
  for (int pass = 1; pass <= 3; ++pass) {
    transport_.keepAlive(0);
    EXPECT_TRUE(LinkRecorder::log().errors.empty()) << "pass " << pass;
  }
  transport_.keepAlive(0);
  const LinkLog log = LinkRecorder::log();
  ASSERT_EQ(log.reasons(), std::vector<int32_t>{kErrLinkKeepAliveUnanswered});
  EXPECT_EQ(log.errors[0].port, service_->port());
  EXPECT_TRUE(log.hasLine("connected,Keep Alive no response more than 3 times,disconnect"));
  EXPECT_EQ(log.relogins, 3);
  // The dropping pass sends no heartbeat of its own.
  ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.linksOpen == 0; }));
  EXPECT_EQ(service_->counts().heartbeats, 3u);
}

TEST_F(KeepAliveTest, AnyByteReceivedClearsTheCount) {
  eXtl_tcp::setQueuedBytesQuery([](int, int*) { return -1; });
  service_->setHeartbeatAnswer(HeartbeatAnswer::kNone);
  connectLink();
  for (int pass = 1; pass <= 3; ++pass) transport_.keepAlive(0);
  ASSERT_TRUE(service_->sendRaw(rawFrame("alive")));
  ASSERT_TRUE(LinkRecorder::waitFor([](const LinkLog& log) { return log.frames.size() == 1; }));
  for (int pass = 1; pass <= 3; ++pass) transport_.keepAlive(0);
  EXPECT_TRUE(LinkRecorder::log().errors.empty());
}

class StalledServiceTest : public TcpTransportTest {
 protected:
  // The smallest receive buffer the system allows, so a few kilobytes fill the window.
  loopback::LoopbackService::Options serviceOptions() const override {
    loopback::LoopbackService::Options options;
    options.receiveBufferBytes = 1;
    return options;
  }
};

TEST_F(StalledServiceTest, HeartbeatStuckInTheSendQueueEndsTheLinkWith171310) {
  connectLink();
  service_->setReading(false);
  // More than the service's window, less than the client's send buffer.
  ASSERT_EQ(send(envelopeFrame(29, 2, 12000)), kTransportSent);
  transport_.keepAlive(0);
  const LinkLog log = LinkRecorder::log();
  ASSERT_EQ(log.reasons(), std::vector<int32_t>{kErrLinkKeepAliveQueued});
  EXPECT_TRUE(log.hasLine("pending>0&&send_keepalive_count>0"));
  EXPECT_EQ(log.relogins, 0);
  EXPECT_EQ(send(envelopeFrame(29, 3)), kTransportNoLink);
}

}  // namespace

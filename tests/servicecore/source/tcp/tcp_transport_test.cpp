// Opening, reusing and closing the link, and frames from the client to the service.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/qverrors.h"
#include "tests/servicecore/source/tcp/tcp_fixture.h"

namespace {

using TransportTest = TcpTransportTest;

// The process's threads by their task ids.
std::set<std::string> threadIds() {
  std::set<std::string> ids;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] != '.') ids.insert(entry->d_name);
    }
    closedir(tasks);
  }
  return ids;
}

std::set<std::string> threadsSince(const std::set<std::string>& before) {
  std::set<std::string> started;
  std::ranges::set_difference(threadIds(), before, std::inserter(started, started.end()));
  return started;
}

// A joined thread can still be listed for a moment: the join returns once the thread has let go
// of its stack, a little before the system forgets the task. Polls, bounded generously.
bool threadsGone(const std::set<std::string>& ids) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (true) {
    const std::set<std::string> now = threadIds();
    if (std::ranges::none_of(ids, [&](const std::string& id) { return now.count(id) > 0; })) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST_F(TransportTest, LoginOpensTheLinkAndTheServiceGetsTheEnvelope) {
  ASSERT_EQ(send(envelopeFrame(20, 5, 30), kLinkModeConnect), kTransportSent);
  ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.frames == 1; }));
  const auto frames = service_->frames();
  ASSERT_TRUE(frames[0].decoded);
  EXPECT_EQ(frames[0].envelope.type(), 20u);
  EXPECT_EQ(frames[0].envelope.clientno(), 5u);
  EXPECT_EQ(frames[0].envelope.payload().size(), 30u);
  EXPECT_EQ(
      LinkRecorder::log().connects,
      std::vector<std::string>{"127.0.0.1:" + std::to_string(service_->port()) + " 127.0.0.1"});
}

TEST_F(TransportTest, OtherRequestsNeverConnect) {
  EXPECT_EQ(send(envelopeFrame(29, 1)), kTransportNoLink);
  connectLink();
  EXPECT_EQ(service_->counts().linksAccepted, 1u);
  EXPECT_EQ(LinkRecorder::log().connects.size(), 1u);
}

TEST_F(TransportTest, LoginToTheConnectedAddressReusesTheLink) {
  connectLink();
  ASSERT_EQ(send(envelopeFrame(20, 2), kLinkModeConnect), kTransportSent);
  ASSERT_EQ(send(envelopeFrame(29, 3)), kTransportSent);
  ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.frames == 3; }));
  EXPECT_EQ(service_->counts().linksAccepted, 1u);
  EXPECT_TRUE(LinkRecorder::log().hasLine("reusing connection"));
}

TEST_F(TransportTest, LoginToAnotherAddressClosesTheLinkInUse) {
  connectLink();
  auto other = loopback::LoopbackService::start();
  ASSERT_TRUE(other);
  const std::string login = envelopeFrame(20, 9);
  ASSERT_EQ(transport_.sendMessage(reinterpret_cast<const uint8_t*>(login.data()),
                                   static_cast<int32_t>(login.size()), other->host(), other->port(),
                                   kLinkModeConnect),
            kTransportSent);
  ASSERT_TRUE(other->waitFor([](const auto& counts) { return counts.frames == 1; }));
  ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.linksClosedByPeer == 1; }));
  // Closing a link on purpose is not a loss to report.
  EXPECT_TRUE(LinkRecorder::log().errors.empty());
  EXPECT_EQ(send(envelopeFrame(29, 3)), kTransportNoLink);
  transport_.quit();
}

TEST_F(TransportTest, LoginToAClosedPortSendsNothingAndConnectsNothing) {
  auto gone = loopback::LoopbackService::start();
  ASSERT_TRUE(gone);
  const uint16_t port = gone->port();
  gone.reset();
  const std::string login = envelopeFrame(20, 1);
  const int result = transport_.sendMessage(reinterpret_cast<const uint8_t*>(login.data()),
                                            static_cast<int32_t>(login.size()), "127.0.0.1", port,
                                            kLinkModeConnect);
  // Refused at once, or refused while the connect was in progress: either way try again later.
  EXPECT_TRUE(result == kTransportNoLink || result == kTransportRetry) << result;
  EXPECT_TRUE(LinkRecorder::log().connects.empty());
}

TEST_F(TransportTest, UnresolvableHostIsNoLink) {
  const std::string login = envelopeFrame(20, 1);
  for (const char* host : {static_cast<const char*>(nullptr), "", "no such host.invalid"}) {
    EXPECT_EQ(transport_.sendMessage(reinterpret_cast<const uint8_t*>(login.data()),
                                     static_cast<int32_t>(login.size()), host, 1, kLinkModeConnect),
              kTransportNoLink);
  }
}

TEST_F(TransportTest, CloseConnectionClosesOnlyAKnownLink) {
  EXPECT_EQ(transport_.closeConnection(service_->host(), service_->port()), kTransportNoConnection);
  connectLink();
  EXPECT_EQ(transport_.closeConnection(service_->host(), service_->port() + 1),
            kTransportNoConnection);
  EXPECT_EQ(transport_.closeConnection(service_->host(), service_->port()), 0);
  ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.linksOpen == 0; }));
  EXPECT_EQ(send(envelopeFrame(29, 3)), kTransportNoLink);
  EXPECT_TRUE(LinkRecorder::log().errors.empty());
}

TEST_F(TransportTest, ScriptedAnswersAndPushesComeBackAsFrames) {
  service_->answer(29, 200);
  connectLink();
  ASSERT_EQ(send(envelopeFrame(29, 77)), kTransportSent);
  MsgLiteInner push;
  push.set_type(19);
  push.set_payload("pushed");
  ASSERT_TRUE(LinkRecorder::waitFor([](const LinkLog& log) { return log.frames.size() == 1; }));
  ASSERT_TRUE(service_->push(push));
  ASSERT_TRUE(LinkRecorder::waitFor([](const LinkLog& log) { return log.frames.size() == 2; }));

  const LinkLog log = LinkRecorder::log();
  MsgLiteInner answer;
  ASSERT_EQ(ProtoFrameBuffer::decodeMessage(&answer, log.frames[0].data(),
                                            static_cast<int32_t>(log.frames[0].size())),
            0);
  EXPECT_EQ(answer.type(), 29u);
  EXPECT_EQ(answer.clientno(), 77u);
  EXPECT_EQ(answer.errorcode(), 200u);
  MsgLiteInner pushed;
  ASSERT_EQ(ProtoFrameBuffer::decodeMessage(&pushed, log.frames[1].data(),
                                            static_cast<int32_t>(log.frames[1].size())),
            0);
  EXPECT_EQ(pushed.type(), 19u);
  EXPECT_FALSE(pushed.has_clientno());
  EXPECT_EQ(pushed.payload(), "pushed");
}

TEST_F(TransportTest, LargeFrameIsWrittenWhole) {
  connectLink();
  const std::string frame = envelopeFrame(29, 4, 3 << 20);
  ASSERT_EQ(send(frame), kTransportSent);
  ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.frames == 2; }));
  EXPECT_TRUE(service_->frames()[1].frame == frame);
}

TEST_F(TransportTest, NothingIsSentOnceStopped) {
  connectLink();
  transport_.quit();
  ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.linksOpen == 0; }));
  EXPECT_EQ(send(envelopeFrame(20, 2), kLinkModeConnect), kTransportNoLink);
  EXPECT_EQ(service_->counts().linksAccepted, 1u);
  transport_.quit();  // a second stop only logs
}

TEST(TcpTransportLifecycle, QuitJoinsTheReceiveThread) {
  QVTcpTransport transport;
  // A sanitizer's runtime may start a helper thread with the process's first new thread.
  pid_t warmUp = 0;
  std::thread([&] { warmUp = gettid(); }).join();
  ASSERT_TRUE(threadsGone({std::to_string(warmUp)}));
  const std::set<std::string> before = threadIds();
  for (int start = 0; start < 2; ++start) {  // it starts again after a quit
    SCOPED_TRACE(start);
    ASSERT_EQ(transport.init(LinkRecorder::ops()), 0);
    const std::set<std::string> receiveThread = threadsSince(before);
    EXPECT_EQ(receiveThread.size(), 1u);
    EXPECT_EQ(transport.init(LinkRecorder::ops()), -1);  // already running
    transport.quit();
    EXPECT_TRUE(threadsGone(receiveThread));
  }
}

}  // namespace

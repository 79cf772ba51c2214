// Two facades over TCP through the loopback service: A sends, B receives. The core is one per
// process, so A runs in a child process: this test binary again, running only the sending
// side below, pointed at the parent's service.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "platform/foundation/files.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"
#include "tests/KRTiPhoneSDK/two_clients_fixture.h"

namespace {

constexpr int kTwoClientsMessages = 500;
// A file whose existence lets the sender go on past kTwoClientsGateAt: the receiver's restart
// falls between the two halves.
constexpr const char* kSenderGateVariable = "VELQO_TWO_CLIENTS_GATE";
constexpr int kTwoClientsGateAt = 300;

// The sending side, A, in the child process. Skipped when run on its own.
class TwoClientsSender : public TwoClientsTest {};

TEST_F(TwoClientsSender, SendsEveryMessageInTurn) {
  const char* port = std::getenv(kTwoClientsPortVariable);
  const char* count = std::getenv(kTwoClientsCountVariable);
  if (!port || !count) GTEST_SKIP() << "the sending side of TwoClients, started by it";
  // Before the facade starts: it reads the file at start-up.
  foundation::files::writeAtomic(sdkBundle() + "/ServerAddr.xml", serverFile("127.0.0.1", std::atoi(port)));
  ASSERT_NO_FATAL_FAILURE(logInAs(kAccount, kToken, nullptr));

  // One at a time, each until the service took it: a message lost with a cut link is sent
  // again, and the order holds.
  const int total = std::atoi(count);
  const char* gate = std::getenv(kSenderGateVariable);
  for (int n = 1; n <= total; ++n) {
    if (n == kTwoClientsGateAt + 1 && gate) {
      ASSERT_TRUE(driveUntil(h(), [gate] { return foundation::files::exists(gate); }, 60));
    }
    for (;;) {
      auto body = foundation::make<QVTextMessageBody>();
      body->initWithText(twoClientsText(n));
      auto message = foundation::make<QVMessage>();
      message->initWithReceiver(kPeer, body);
      int64_t result = 0;
      facade().messageManagerImp()->sendMessage(
          message, {}, [&result](const QVError& error, const std::shared_ptr<QVMessage>&) { result = error.errorCode(); });
      ASSERT_TRUE(driveUntil(h(), [&] { return result != 0; }, 30)) << "message " << n;
      if (result == 200) break;
      // As an app would, wait a moment before sending again (the core's guard counts a
      // minute's requests).
      h().advance(2.0);
    }
  }
}

// The receiving side, B, in this process.
class TwoClients : public TwoClientsTest {
 protected:
  void startSender() {
    ASSERT_TRUE(peer_.start(kTwoClientsSenderFilter,
                            {std::string(kTwoClientsPortVariable) + "=" + std::to_string(service_->port()),
                             std::string(kTwoClientsCountVariable) + "=" + std::to_string(kTwoClientsMessages),
                             std::string(kSenderGateVariable) + "=" + gate()}));
  }

  std::string gate() { return h().sandboxRoot() + "/two-clients-gate"; }

  void logInAsReceiver() { logInAs(kPeer, "bob-token", listener_); }

  std::shared_ptr<MessageListener> listener_ = foundation::make<MessageListener>();
};

TEST_F(TwoClients, EveryMessageArrivesOnceAndInOrderAcrossCutLinksAndARestart) {
  logInAsReceiver();
  comm_->dropLinkAtMessage(120);
  startSender();
  const auto kept = [&] { return comm_->mailbox(kPeer).size(); };

  ASSERT_TRUE(driveUntil(h(), [&] { return kept() >= 150; }, 60));
  comm_->dropLinkAtMessage(100);

  // B goes away while the sender waits at its gate, and comes back after 40 more.
  ASSERT_TRUE(driveUntil(h(), [&] { return kept() >= kTwoClientsGateAt; }, 60));
  h().runUntilIdle();
  const std::size_t beforeRestart = listener_->arrivals.size();
  shutDownFacade();
  ASSERT_TRUE(foundation::files::writeAtomic(gate(), "go"));
  ASSERT_TRUE(driveUntil(h(), [&] { return kept() >= kTwoClientsGateAt + 40; }, 60));
  logInAsReceiver();

  int status = -1;
  ASSERT_TRUE(driveUntil(h(), [&] { return (status = peer_.status()) >= 0; }, 120)) << "the sender did not finish";
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(driveUntil(h(), [&] { return listener_->arrivals.size() >= kTwoClientsMessages; }, 60));
  h().runUntilIdle();

  std::vector<std::string> expected;
  for (int n = 1; n <= kTwoClientsMessages; ++n) expected.push_back(twoClientsText(n));
  // Every text B was handed, offline and live, in the order it was handed.
  EXPECT_EQ(listener_->arrivalTexts(), expected);
  EXPECT_LE(beforeRestart, static_cast<std::size_t>(kTwoClientsGateAt));
  EXPECT_FALSE(listener_->offline.empty()) << "what came while B was away came as offline messages";
  EXPECT_EQ(listener_->completions, std::vector<bool>{true});
  // A's first link, the two after the cuts, and B's two.
  EXPECT_GE(service_->counts().linksAccepted, 5u);
}

}  // namespace

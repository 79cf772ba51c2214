// An app in the background with no call lets its link go: the service pushes it nothing, and
// back in the foreground it fetches what it missed by version. B runs here over the real call
// control and voice engine, whose recording status decides; A sends from a child process (the
// sending side of TwoClients), pointed at this process's loopback service.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/reachability.h"
#include "platform/ui/application.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"
#include "tests/KRTiPhoneSDK/two_clients_fixture.h"

namespace {

constexpr int kMissedMessages = 20;

class TwoClientsBackground : public TwoClientsTest {
 protected:
  void SetUp() override {
    TwoClientsTest::SetUp();
    useRealVoiceCalls();
  }

  std::shared_ptr<MessageListener> listener_ = foundation::make<MessageListener>();
};

TEST_F(TwoClientsBackground, WithoutACallTheLinkGoesAndWhatWasMissedComesByVersion) {
  ASSERT_NO_FATAL_FAILURE(logInAs(kPeer, "bob-token", listener_));
  ASSERT_EQ(service_->counts().linksOpen, 1u);

  // No call: nothing is recorded, so the background lets the link go.
  h().enterBackground();
  EXPECT_TRUE(h().logs().contains("getRecordingStatus=0"));
  ASSERT_TRUE(driveUntil(h(), [&] { return service_->counts().linksOpen == 0; }, 20)) << "the link stayed up";

  ASSERT_TRUE(peer_.start(kTwoClientsSenderFilter,
                          {std::string(kTwoClientsPortVariable) + "=" + std::to_string(service_->port()),
                           std::string(kTwoClientsCountVariable) + "=" + std::to_string(kMissedMessages)}));
  int status = -1;
  ASSERT_TRUE(driveUntil(h(), [&] { return (status = peer_.status()) >= 0; }, 120)) << "the sender did not finish";
  EXPECT_EQ(status, 0);
  ASSERT_EQ(comm_->mailbox(kPeer).size(), static_cast<size_t>(kMissedMessages));
  h().runUntilIdle();
  EXPECT_TRUE(listener_->arrivals.empty()) << "a message was pushed to the app in the background";
  EXPECT_EQ(service_->counts().linksOpen, 0u);

  // Back in the foreground the link returns and the missed versions are fetched.
  net::Reachability::simulateStatus(net::ReachabilityStatus::ViaWiFi);
  ui::Application::shared().enterForeground();
  ASSERT_TRUE(driveUntil(h(), [&] { return listener_->arrivals.size() >= kMissedMessages; }, 60))
      << listener_->arrivals.size() << " of " << kMissedMessages;
  h().runUntilIdle();
  std::vector<std::string> expected;
  for (int n = 1; n <= kMissedMessages; ++n) expected.push_back(twoClientsText(n));
  EXPECT_EQ(listener_->arrivalTexts(), expected);
  EXPECT_EQ(listener_->offline.size(), static_cast<size_t>(kMissedMessages)) << "fetched, not pushed";
}

}  // namespace

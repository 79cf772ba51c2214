// The link policy on the fake transport: intervals and time-outs by network type, what a
// network report leads to, the reconnect's refusals, the keep-alive step, pause and background.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/common.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "tests/servicecore/source/login_fixture.h"

namespace {


class LinkPolicyTest : public LoginTest {
 protected:
  static void report(int32_t type, const char* ip = "192.168.1.2", const char* netId = "home") {
    KRTClient::setNetworkType(type, 0, ip, netId, false);
  }

  // Logged in on Wi-Fi, a text held at the transport as it is sent, and then the move to the
  // background: the text's client number.
  uint32_t toTheBackgroundWithATextOnItsWay() {
    report(1);
    loggedIn();
    ServiceLog::clear();
    transport_.holdSends(true);
    uint32_t clientNo = 0;
    EXPECT_EQ(KRTClient::sendTextMessage(&clientNo, 1, "bob", "bye", ""), 0);
    KRTClient::iphoneFrontToBack();
    return clientNo;
  }
};

TEST_F(LinkPolicyTest, EachNetworkTypeHandsTheTransportItsIntervalAndTimeOut) {
  struct Case {
    int32_t reported;
    int32_t keepAliveMs;
    int32_t connectTimeoutMs;
    int32_t kept;  // g_NetworkType afterwards
  };
  // Each row differs from the one before, so that every report is a change of type.
  const Case cases[] = {
      {1, 180000, 5000, 1},                        // Wi-Fi
      {2, 60000, 3000, 2},                         // 4G
      {3, 60000, 10000, 3},                        // 3G
      {4, 45000, 20000, 4},                        // 2G
      {5, 180000, 1000, 5},                        // LAN
      {6, 45000, 10000, 6},                        // other
      {1, 180000, 5000, 1}, {0, 45000, 10000, 6},  // none is taken as other
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    report(c.reported);
    EXPECT_EQ(transport_.keepAliveIntervalMs, c.keepAliveMs);
    EXPECT_EQ(transport_.connectTimeoutMs, c.connectTimeoutMs);
    EXPECT_EQ(g_NetworkType, c.kept);
  }
  EXPECT_TRUE(linkEnabled) << "every report wants the link";
}

TEST_F(LinkPolicyTest, TheSameNetworkGetsAHeartbeatAnotherOneAReconnect) {
  report(1);
  loggedIn();
  ServiceLog::clear();

  report(5);  // Wi-Fi to LAN, same address and network
  ASSERT_TRUE(eventually([] { return ServiceLog::contains("transport:keepAlive(0)"); }));
  EXPECT_EQ(sentCount(20), 1u) << "no relogin";

  report(2);  // LAN to 4G
  ASSERT_TRUE(sendsReach(20, 2)) << "a relogin over a new link";
  EXPECT_EQ(currentCore().m_authState, kAuthLoginSent);
  EXPECT_EQ(transport_.keepAliveIntervalMs, kReconnectKeepAliveIntervalMs)
      << "heartbeats every 10 s until the relogin is answered";
}

// The facade reports the network right after its login; when the login's answer comes first, the
// report must not log in a second time: the link was made on the network it names.
TEST_F(LinkPolicyTest, TheFirstReportAfterALoginGetsAHeartbeatNotASecondLogin) {
  loggedIn();
  ServiceLog::clear();
  report(1);
  ASSERT_TRUE(eventually([] { return ServiceLog::contains("transport:keepAlive(0)"); }));
  EXPECT_EQ(sentCount(20), 1u) << "no relogin";
  EXPECT_EQ(currentCore().m_authState, kAuthAuthenticated);
  EXPECT_TRUE(linkEnabled);

  report(1, "10.0.0.2", "office");  // a report after it that names another network does
  EXPECT_TRUE(sendsReach(20, 2));
}

TEST_F(LinkPolicyTest, TheSameKindOfNetworkWithAnotherAddressReconnects) {
  report(1);
  loggedIn();
  report(1, "10.0.0.2", "office");
  EXPECT_TRUE(sendsReach(20, 2));
}

TEST_F(LinkPolicyTest, AReconnectIsRefusedWhileALoginRunsAndInsideItsThrottle) {
  report(1);
  loggedIn();
  currentCore().m_authState = kAuthLoginSent;
  EXPECT_EQ(qvcore_reinit_network(&currentCore(), 0), kReinitLoginInProgress);

  currentCore().m_authState = kAuthWaitingForLogin;
  currentCore().reloginStartTimeSecondLatest = GetTimeSeconds() - 9999;
  EXPECT_EQ(qvcore_reinit_network(&currentCore(), kReloginThrottleSeconds), kReinitThrottled);
  EXPECT_EQ(currentCore().m_authState, kAuthWaitingForLogin);

  clock_->advance(1);
  EXPECT_EQ(qvcore_reinit_network(&currentCore(), kReloginThrottleSeconds), 0);
  EXPECT_EQ(currentCore().m_authState, kAuthLoginSent);
  EXPECT_TRUE(sendsReach(20, 2));
}

TEST_F(LinkPolicyTest, WithoutAKeptLoginTheKeepAliveStepOnlyTellsTheInterval) {
  report(4);
  ServiceLog::clear();
  EXPECT_EQ(qvcore_keep_alive(&currentCore(), 0), 45);
  EXPECT_FALSE(ServiceLog::contains("transport:keepAlive(0)"));
  EXPECT_EQ(qvcore_reinit_network(&currentCore(), 0), 0);
  EXPECT_EQ(sentCount(20), 0u) << "nothing to reconnect";
}

TEST_F(LinkPolicyTest, APauseWhileTheLinkIsWantedAndKeptDoesNothing) {
  report(1);
  loggedIn();
  ServiceLog::clear();
  qvcore_pause_network(&currentCore());
  EXPECT_EQ(currentCore().m_authState, kAuthAuthenticated);
  EXPECT_EQ(manager().simplyLoginToken(), kLinkId);
  EXPECT_FALSE(ServiceLog::contains("transport:closeAll"));

  uint32_t clientNo = 0;
  ASSERT_EQ(KRTClient::logout(&clientNo), 0);
  ASSERT_TRUE(becomesPending(clientNo));
  receive(envelopeOf(21, clientNo, nullptr));
  ASSERT_TRUE(clientGets("3(" + std::to_string(clientNo) + ",200)"));
  EXPECT_FALSE(g_bAuthState) << "logged out";
  EXPECT_EQ(currentCore().m_authState, kAuthNone);
  EXPECT_EQ(manager().simplyLoginToken(), "");
  EXPECT_TRUE(ServiceLog::contains("transport:closeAll"));
  EXPECT_EQ(transport_.keepAliveIntervalMs, 86400000);
}

TEST_F(LinkPolicyTest, InTheBackgroundNothingReconnectsUntilTheNextNetworkReport) {
  report(1);
  loggedIn();
  KRTClient::iphoneFrontToBack();
  EXPECT_FALSE(linkEnabled);
  EXPECT_EQ(currentCore().m_authState, kAuthWaitingForLogin);
  ASSERT_TRUE(eventually([] { return ServiceLog::contains("transport:closeAll"); }));

  transport_.ops.connectError(171303, "", 0, 0);
  transport_.ops.keepAliveRelogin(0);
  settle();
  EXPECT_EQ(sentCount(20), 1u);

  ServiceLog::clear();
  report(1);  // back in front, same network: a heartbeat, whose missing link reconnects
  ASSERT_TRUE(eventually([] { return ServiceLog::contains("transport:keepAlive(0)"); }));
  transport_.ops.connectError(171303, "", 0, 0);
  EXPECT_TRUE(sendsReach(20, 2));
}

// The end of a call brings the app to this with the call's hang-up (or the answer to the peer's)
// still queued: what is queued leaves first, then the link goes.
TEST_F(LinkPolicyTest, TheBackgroundLetsTheLinkGoOnlyAfterWhatIsQueuedHasLeft) {
  const uint32_t clientNo = toTheBackgroundWithATextOnItsWay();
  EXPECT_FALSE(linkEnabled);
  const auto taken = [&] {
    const auto sent = transport_.sent();
    return std::any_of(sent.begin(), sent.end(), [&](const auto& frame) { return frame.clientNo == clientNo; });
  };
  ASSERT_TRUE(eventually(taken));
  EXPECT_FALSE(ServiceLog::contains("transport:closeAll")) << "the link went under the send";
  transport_.holdSends(false);
  EXPECT_TRUE(eventually([] { return ServiceLog::contains("transport:closeAll"); }));
}

// A network report after the move to the background wants the link again: the queued close
// then leaves it alone.
TEST_F(LinkPolicyTest, ALinkWantedAgainBeforeTheQueuedCloseStays) {
  toTheBackgroundWithATextOnItsWay();
  report(1);  // back in front on the same network: a heartbeat, queued behind the close
  EXPECT_TRUE(linkEnabled);
  transport_.holdSends(false);
  ASSERT_TRUE(eventually([] { return ServiceLog::contains("transport:keepAlive(0)"); }));
  EXPECT_FALSE(ServiceLog::contains("transport:closeAll"));
}

TEST_F(LinkPolicyTest, AKeepAlivePassWithoutFailureStartsAWantedRelogin) {
  report(1);
  loggedIn();
  currentCore().m_authState = kAuthWaitingForLogin;
  transport_.ops.keepAliveRelogin(0);
  EXPECT_TRUE(sendsReach(20, 2));
  MsgLiteInner envelope;
  ASSERT_TRUE(sentFrame(20, envelope));
  EXPECT_EQ(envelope.token(), kLinkId);
  EXPECT_EQ(envelope.clientno(), reloginClientNo.load()) << "the core's own relogin number";
}

}  // namespace

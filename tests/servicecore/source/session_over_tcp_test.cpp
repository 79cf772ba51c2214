// The main road against the loopback communication service over TCP: a client logs in with its
// signature, exchanges messages, survives a cut link and a forgotten session, and stays out
// once kicked off.

#include <gtest/gtest.h>

#include <string>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/login/Base64.h"
#include "servicecore/source/QVprotobuf/login/SendMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/UserAuth.pb.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "tests/servicecore/loopback/LoopbackPeerClient.h"
#include "tests/servicecore/source/loopback_session_fixture.h"

namespace {

using loopback::LoopbackCommService;



std::string loginJson(const std::string& linkId, uint64_t version = 0) {
  return "{\n\t\"connectorId\":\t\"loopback-connector\",\n\t\"version\":\t" +
         std::to_string(version) + ",\n\t\"linkid\":\t\"" + linkId + "\"\n}";
}

bool sameLogins(const std::vector<LoopbackCommService::LoginSeen>& seen,
                const std::vector<std::pair<uint32_t, bool>>& expected) {
  if (seen.size() != expected.size()) return false;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].authType != expected[i].first || seen[i].accepted != expected[i].second)
      return false;
  }
  return true;
}

TEST_F(LoopbackSessionTest, ASignedLoginIsAcceptedAndReportedWithItsJson) {
  const uint32_t clientNo = login();
  ASSERT_TRUE(clientGets(connectCall(clientNo, 100, "")));
  ASSERT_TRUE(clientGets(connectCall(clientNo, 200, loginJson("link-1-alice"))));
  EXPECT_TRUE(sameLogins(comm_->logins(), {{1, true}}));
  EXPECT_TRUE(g_bAuthState);
  EXPECT_EQ(currentCore().m_authState, kAuthAuthenticated);
  EXPECT_EQ(service_->counts().linksAccepted, 1u);
}

TEST_F(LoopbackSessionTest, AWrongTokenGivesUpAndDropsTheLink) {
  const uint32_t clientNo = login("not-the-token");
  ASSERT_TRUE(clientGets(connectCall(clientNo, 520005, "")));
  EXPECT_TRUE(service_->waitFor([](const auto& counts) { return counts.linksClosedByPeer == 1; }));
  EXPECT_FALSE(g_bAuthState);
  EXPECT_EQ(currentCore().m_authState, kAuthNone);
  EXPECT_TRUE(sameLogins(comm_->logins(), {{1, false}})) << "no relogin follows";
}

TEST_F(LoopbackSessionTest, MessagesTravelBothWaysAndComeBackBySync) {
  loggedIn();
  const uint32_t sent = send("hi bob");
  ASSERT_TRUE(clientGets("12(" + std::to_string(sent) + ",200)"));
  ASSERT_EQ(comm_->mailbox(kPeer).size(), 1u);
  EXPECT_EQ(comm_->mailbox(kPeer)[0].content, "hi bob");
  EXPECT_EQ(comm_->mailbox(kPeer)[0].sender, kAccount);

  comm_->deliver(kPeer, kAccount, "hi alice");
  const std::string pushed =
      "{\n\t\"version\":\t1,\n\t\"msgContent\":\t\"aGkgYWxpY2U=\",\n"
      "\t\"msgDateCreated\":\t\"2016-03-01 10:00:00\",\n\t\"msgId\":\t\"msg-2\",\n"
      "\t\"msgReceiver\":\t\"alice\",\n\t\"msgSender\":\t\"bob\",\n\t\"msgType\":\t1\n}";
  ASSERT_TRUE(clientGets("13(1," + quoted(pushed) + ")"));

  // A long text to oneself: out compressed, back inflated.
  const std::string longText(201, 'l');
  send(longText, kAccount);
  ASSERT_TRUE(clientGetsStartingWith("13(2,"));
  EXPECT_NE(callsStartingWith("13(2,")[0].find(qvproto::base64Encode(longText)), std::string::npos);
  EXPECT_EQ(comm_->mailbox(kAccount)[1].contentLength, 201u) << "it travelled compressed";

  uint32_t syncNo = 0;
  ASSERT_EQ(KRTClient::syncMessage(&syncNo, "1,2"), 0);
  ASSERT_TRUE(clientGetsStartingWith("16(" + std::to_string(syncNo) + ",200,"));
  const std::string synced = callsStartingWith("16(" + std::to_string(syncNo) + ",")[0];
  EXPECT_NE(synced.find("aGkgYWxpY2U="), std::string::npos);
  EXPECT_NE(synced.find(qvproto::base64Encode(longText)), std::string::npos);
}

TEST_F(LoopbackSessionTest, AnEncipheredMessageReachesTheServiceWhole) {
  loggedIn();
  ASSERT_EQ(KRTClient::setEncryptEnabled(true), 0);
  const uint32_t sent = send("a secret for bob");
  ASSERT_TRUE(clientGets("12(" + std::to_string(sent) + ",200)"));
  ASSERT_EQ(comm_->mailbox(kPeer).size(), 1u);
  EXPECT_EQ(comm_->mailbox(kPeer)[0].content, "a secret for bob");
  for (const loopback::ReceivedFrame& frame : service_->frames()) {
    if (frame.envelope.type() != 29) continue;
    EXPECT_GT(frame.envelope.plainlen(), 0u);
    EXPECT_EQ(frame.envelope.payload().size() % 8, 0u);
    EXPECT_EQ(frame.envelope.payload().find("a secret"), std::string::npos);
  }
}

TEST_F(LoopbackSessionTest, ACutLinkIsReestablishedByARelogin) {
  loggedIn();
  const std::string linkId = comm_->linkIdOf(kAccount);
  comm_->holdSendAnswers(true);
  const uint32_t pending = send("unanswered");
  ASSERT_TRUE(eventually([&] { return comm_->mailbox(kPeer).size() == 1; }));

  ASSERT_TRUE(service_->dropLink());
  ASSERT_TRUE(eventually([&] { return comm_->logins().size() == 2; }));
  const uint32_t relogin = reloginClientNo;
  ASSERT_TRUE(clientGets(connectCall(relogin, 200, loginJson("link-2-alice"))));
  EXPECT_TRUE(sameLogins(comm_->logins(), {{1, true}, {2, true}})) << "a token relogin";
  for (const loopback::ReceivedFrame& frame : service_->frames()) {
    if (frame.envelope.type() == 20 && frame.envelope.has_token()) {
      EXPECT_EQ(frame.envelope.token(), linkId);
    }
  }
  EXPECT_EQ(service_->counts().linksAccepted, 2u);
  EXPECT_EQ(currentCore().m_authState, kAuthAuthenticated);

  // The message whose answer the cut took has its one result, from the relogin.
  ASSERT_TRUE(clientGets("12(" + std::to_string(pending) + ",171141)"));
  comm_->holdSendAnswers(false);
  const uint32_t after = send("answered");
  ASSERT_TRUE(clientGets("12(" + std::to_string(after) + ",200)"));
  EXPECT_EQ(callsStartingWith("12(" + std::to_string(pending) + ",").size(), 1u);
}

TEST_F(LoopbackSessionTest, ALoginWhoseLinkClosesBeforeItsAnswerIsTriedAgainAtOnceUnseen) {
  comm_->holdLoginAnswers(true);
  const uint32_t clientNo = login();
  ASSERT_TRUE(eventually([&] { return comm_->logins().size() == 1; }));
  ASSERT_TRUE(service_->dropLink());
  comm_->holdLoginAnswers(false);

  // The clock stands: only the closed link can have ended the login, not its time-out.
  ASSERT_TRUE(eventually([&] { return comm_->logins().size() == 2; })) << "not tried again";
  ASSERT_TRUE(clientGets(connectCall(reloginClientNo, 200, loginJson("link-2-alice"))));
  EXPECT_TRUE(sameLogins(comm_->logins(), {{1, true}, {1, true}})) << "a full login, as no link id was had";
  EXPECT_EQ(callsStartingWith("2(" + std::to_string(clientNo) + ",").size(), 1u)
      << "the client heard more of the login whose link closed than that it was being sent";
  EXPECT_TRUE(g_bAuthState);
  EXPECT_EQ(currentCore().m_authState, kAuthAuthenticated);
}

TEST_F(LoopbackSessionTest, AReloginWhoseLinkClosesAtOnceTooWaitsForTheNextHeartbeat) {
  loggedIn();
  comm_->holdLoginAnswers(true);
  ASSERT_TRUE(service_->dropLink());
  ASSERT_TRUE(eventually([&] { return comm_->logins().size() == 2; }));
  const uint32_t relogin = reloginClientNo;
  ASSERT_TRUE(service_->dropLink());

  // Just started: no second relogin at once, as a link that closes on every login would have
  // the core log in without pause; the client hears nothing of it.
  ASSERT_TRUE(eventually([] { return currentCore().m_authState == kAuthWaitingForLogin; }));
  EXPECT_EQ(comm_->logins().size(), 2u);
  EXPECT_TRUE(callsStartingWith("2(" + std::to_string(relogin) + ",171145").empty());

  // The next heartbeat finds no link and starts it.
  comm_->holdLoginAnswers(false);
  KRTClient::setNetworkType(kLan, 0, "127.0.0.1", "lo", false);
  ASSERT_TRUE(eventually([&] { return comm_->logins().size() == 3; }));
  ASSERT_TRUE(clientGets(connectCall(relogin, 200, loginJson("link-3-alice"))));
}

TEST_F(LoopbackSessionTest, AForgottenSessionIsMendedByAFullLoginUnseen) {
  loggedIn();
  comm_->forgetSessions();
  ASSERT_TRUE(service_->dropLink());
  ASSERT_TRUE(eventually([&] { return comm_->logins().size() == 3; }));
  EXPECT_TRUE(sameLogins(comm_->logins(), {{1, true}, {2, false}, {1, true}}));
  ASSERT_TRUE(clientGets(connectCall(reloginClientNo, 200, loginJson("link-2-alice"))));
  EXPECT_TRUE(callsStartingWith("2(" + std::to_string(reloginClientNo) + ",520016").empty())
      << "the refusal is not the client's business";
}

TEST_F(LoopbackSessionTest, AKickedOffClientStaysOut) {
  loggedIn();
  ASSERT_TRUE(comm_->kickOff(kAccount, "logged in elsewhere"));
  ASSERT_TRUE(clientGets(connectCall(
      0, 200, "{\n\t\"authState\":\t1,\n\t\"kickoffText\":\t\"logged in elsewhere\"\n}")));
  EXPECT_TRUE(service_->waitFor([](const auto& counts) { return counts.linksClosedByPeer == 1; }));
  EXPECT_FALSE(g_bAuthState);

  clock_->advance(200);  // heartbeats would be due: none goes, nothing reconnects
  EXPECT_FALSE(service_->waitFor([](const auto& counts) { return counts.linksAccepted > 1; },
                                 std::chrono::milliseconds(300)));
  EXPECT_EQ(comm_->logins().size(), 1u);
}

TEST_F(LoopbackSessionTest, ALoginOfTheSameAccountElsewhereKicksThisClientOff) {
  loggedIn();
  const std::string firstLinkId = comm_->linkIdOf(kAccount);
  loopback::LoopbackPeerClient elsewhere;
  ASSERT_EQ(elsewhere.login(service_->port(), kAppId, kAccount, kToken), 200u);
  ASSERT_TRUE(clientGetsStartingWith("2(0,200,"));
  const std::string kicked = callsStartingWith("2(0,200,")[0];
  EXPECT_NE(kicked.find("\"authState\":\t1"), std::string::npos) << kicked;
  EXPECT_NE(kicked.find(LoopbackCommService::kKickOffText), std::string::npos) << kicked;
  EXPECT_TRUE(service_->waitFor([](const auto& counts) { return counts.linksClosedByPeer == 1; }));
  EXPECT_FALSE(g_bAuthState);
  EXPECT_NE(comm_->linkIdOf(kAccount), firstLinkId) << "the account is the other client's now";
}

TEST_F(LoopbackSessionTest, HeartbeatsFollowTheNetworksInterval) {
  loggedIn();
  const std::size_t before = service_->counts().heartbeats;
  clock_->advance(170);
  EXPECT_FALSE(service_->waitFor([&](const auto& counts) { return counts.heartbeats > before; },
                                 std::chrono::milliseconds(300)))
      << "LAN beats every 180 s";
  clock_->advance(11);
  EXPECT_TRUE(service_->waitFor([&](const auto& counts) { return counts.heartbeats > before; }));
}

TEST_F(LoopbackSessionTest, NoPasswordTextOrLinkIdReachesTheTrace) {
  KRTClient::setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  uint32_t clientNo = 0;
  ASSERT_EQ(KRTClient::login(&clientNo, kAccount, kToken, kAppId, 2, "imei-1", kLan, 1, 3, nullptr),
            0);  // type 3: the token travels as the password
  ASSERT_TRUE(clientGetsStartingWith("2(" + std::to_string(clientNo) + ",200,"));
  const std::string linkId = comm_->linkIdOf(kAccount);
  send("words nobody else reads", kAccount);
  ASSERT_TRUE(clientGetsStartingWith("13("));
  ASSERT_TRUE(service_->dropLink());
  ASSERT_TRUE(eventually([&] { return comm_->logins().size() == 2; }));

  const std::string encodedText = qvproto::base64Encode("words nobody else reads");
  std::size_t lines = 0;
  for (const std::string& call : callsStartingWith("1(")) {
    ++lines;
    for (const std::string& secret :
         {std::string(kToken), linkId, std::string("words nobody else reads"), encodedText}) {
      EXPECT_EQ(call.find(secret), std::string::npos) << call;
    }
  }
  EXPECT_GT(lines, 50u) << "the road was traced";
}

}  // namespace

// The login session on the fake transport: what the login and relogin requests carry, what the
// login answer and the kick-off push hand the client, and what each authentication result
// leads to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/MD5.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "servicecore/source/QVprotobuf/login/UserAuth.pb.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "servicecore/source/common.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_addrselect.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "tests/servicecore/source/login_fixture.h"

namespace {

constexpr char kSigningTime[] = "20160301020000";  // the test clock's start, in UTC


constexpr char kAbsent[] = "(absent)";
std::string field(bool present, const std::string& value) { return present ? value : kAbsent; }
std::string orAbsent(const char* value) { return value ? value : kAbsent; }

TEST_F(LoginTest, ALoginGoesToTheHeadSignedOverTheTimeItWasMade) {
  const uint32_t clientNo = login();
  EXPECT_EQ(currentCore().m_authState, kAuthLoginSent);
  MsgLiteInner envelope;
  UserAuthInner auth;
  ASSERT_TRUE(sentFrame(20, envelope, &auth));
  EXPECT_EQ(envelope.clientno(), clientNo);
  EXPECT_FALSE(envelope.has_token());
  EXPECT_EQ(auth.authtype(), 1u);
  EXPECT_EQ(auth.timestamp(), kSigningTime);
  EXPECT_EQ(auth.sig(), MD5HexString(std::string(kAppId) + kAccount + kSigningTime + kToken, true));
  std::string timestamp;
  std::string signature;
  ASSERT_EQ(QVserviceManage::makeLoginSignature(kAccount, kToken, kAppId, timestamp, signature), 0);
  EXPECT_EQ(timestamp, kSigningTime);
  EXPECT_EQ(signature, auth.sig());
  EXPECT_EQ(QVserviceManage::makeLoginSignature(kAccount, "", kAppId, timestamp, signature),
            171130);
  EXPECT_EQ(auth.appid(), kAppId);
  EXPECT_EQ(auth.username(), kAccount);
  EXPECT_EQ(auth.imei(), kImei);
  EXPECT_EQ(auth.device(), 2u);
  EXPECT_EQ(auth.mode(), 1u);
  EXPECT_EQ(auth.networktype(), 3u);
  EXPECT_FALSE(auth.has_password()) << "a signed login never carries the token itself";
  EXPECT_EQ(transport_.sent().back().linkMode, kLinkModeConnect) << "a login opens its link";
  EXPECT_TRUE(clientGets(connectCall(clientNo, 100, ""))) << "told the login is under way";
}

TEST_F(LoginTest, ALoginMissingATextOrBehindAPendingFirstLoginIsRefused) {
  struct Case {
    const char* user;
    const char* token;
    const char* appId;
    const char* imei;
  };
  const Case missing[] = {{"", kToken, kAppId, kImei},
                          {kAccount, nullptr, kAppId, kImei},
                          {kAccount, kToken, "", kImei},
                          {kAccount, kToken, kAppId, ""}};
  for (const Case& c : missing) {
    uint32_t clientNo = 0;
    EXPECT_EQ(
        KRTClient::login(&clientNo, c.user, c.token, c.appId, kPhone, c.imei, 3, 1, 1, nullptr),
        171130);
    EXPECT_EQ(clientNo, 0u);
  }
  EXPECT_EQ(manager().loginData().userName, "") << "a refused login keeps nothing";

  const uint32_t first = login();
  ASSERT_TRUE(becomesPending(first));
  uint32_t clientNo = 0;
  EXPECT_EQ(KRTClient::login(&clientNo, kAccount, kToken, kAppId, kPhone, kImei, 3, 1, 1, nullptr),
            171143);
  EXPECT_EQ(KRTClient::login(&clientNo, kAccount, kToken, kAppId, kPhone, kImei, 3, 2, 1, nullptr),
            0)
      << "a later login (mode 2) replaces a pending one";
}

TEST_F(LoginTest, EachAuthTypeCarriesItsOwnCredentials) {
  struct Case {
    int32_t type;
    const char* timestamp;
    uint32_t sentType;
    const char* password;  // null: absent
    const char* sig;       // null: absent
    const char* stamp;     // null: absent
  };
  const Case cases[] = {
      {3, nullptr, 3, kToken, nullptr, nullptr},
      {5, nullptr, 5, kToken, nullptr, nullptr},
      {4, "20150101000000", 1, nullptr, kToken, "20150101000000"},
      {2, nullptr, 2, nullptr, nullptr, nullptr},
      {4, "", 1, nullptr, kToken, nullptr},
  };
  std::size_t logins = 0;
  uint32_t last = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    last = login(2, c.type, c.timestamp);
    ASSERT_TRUE(sendsReach(20, ++logins));
    MsgLiteInner envelope;
    UserAuthInner auth;
    ASSERT_TRUE(sentFrame(20, envelope, &auth));
    EXPECT_EQ(auth.authtype(), c.sentType);
    EXPECT_EQ(field(auth.has_password(), auth.password()), orAbsent(c.password));
    EXPECT_EQ(field(auth.has_sig(), auth.sig()), orAbsent(c.sig));
    EXPECT_EQ(field(auth.has_timestamp(), auth.timestamp()), orAbsent(c.stamp));
    EXPECT_EQ(auth.username(), kAccount) << "every type names the account";
  }

  // A relogin after a caller-signed login without a time stamp sends the empty one it kept (once
  // that login is answered: none goes while the client's own waits).
  answerLogin(last, nullptr);
  uint32_t clientNo = 0;
  ASSERT_EQ(manager().AsynRelogin(&clientNo, 3), 0);
  ASSERT_TRUE(sendsReach(20, ++logins));
  MsgLiteInner envelope;
  UserAuthInner auth;
  ASSERT_TRUE(sentFrame(20, envelope, &auth));
  EXPECT_EQ(auth.authtype(), 1u);
  EXPECT_TRUE(auth.has_timestamp());
  EXPECT_EQ(auth.timestamp(), "");
}

TEST_F(LoginTest, HoldingALinkIdTheReloginIsType2WithTheLinkIdAsEnvelopeToken) {
  loggedIn();
  EXPECT_EQ(manager().simplyLoginToken(), kLinkId);
  uint32_t clientNo = 0;
  ASSERT_EQ(manager().AsynRelogin(&clientNo, 0), 0);
  ASSERT_TRUE(sendsReach(20, 2));
  MsgLiteInner envelope;
  UserAuthInner auth;
  ASSERT_TRUE(sentFrame(20, envelope, &auth));
  EXPECT_EQ(envelope.clientno(), clientNo);
  EXPECT_EQ(envelope.token(), kLinkId);
  EXPECT_EQ(auth.authtype(), 2u);
  EXPECT_EQ(auth.networktype(), 6u) << "no network known goes out as other";
  EXPECT_FALSE(auth.has_username() || auth.has_appid() || auth.has_imei() || auth.has_sig() ||
               auth.has_timestamp() || auth.has_mode() || auth.has_device());
}

TEST_F(LoginTest, TheLoginAnswerReachesTheClientAsItsJsonAndKeepsTheSession) {
  KRTClient::setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  const uint32_t clientNo = login();
  UserAuthRespInner answer;
  answer.set_authstate(0);
  answer.set_connectorid("c-1");
  answer.set_version(4294967296ull);
  answer.set_softversion("5.0");
  answer.set_linkid(kLinkId);
  answer.mutable_configparams()->set_confirmcount(3);
  answerLogin(clientNo, &answer);

  const std::string json =
      "{\n\t\"authState\":\t0,\n\t\"connectorId\":\t\"c-1\",\n\t\"version\":\t4294967296,\n"
      "\t\"softVersion\":\t\"5.0\",\n\t\"linkid\":\t\"link-7\"\n}";
  EXPECT_TRUE(clientGot(connectCall(clientNo, 200, json)));
  EXPECT_EQ(currentCore().m_authState, kAuthAuthenticated);
  EXPECT_TRUE(g_bAuthState);
  EXPECT_EQ(currentCore().m_confirmThreshold, 3);
  EXPECT_EQ(transport_.keepAliveIntervalMs, 60000) << "the 3G interval";
  EXPECT_EQ(manager().loginData().mode, 2u) << "the first answer with content ends mode 1";
  bool traced = false;
  for (const std::string& call : ClientRecorder::calls()) {
    if (call.rfind("1(", 0) != 0) continue;
    EXPECT_EQ(call.find(kLinkId), std::string::npos) << call;
    EXPECT_EQ(call.find(kToken), std::string::npos) << call;
    traced |= call.find("\"linkid\":\t\"******\"") != std::string::npos;
  }
  EXPECT_TRUE(traced) << "the answer is traced, its link id masked";
}

TEST_F(LoginTest, AnAnswerWithoutContentIsReportedWithoutJsonAndKeepsModeOne) {
  const uint32_t clientNo = login();
  answerLogin(clientNo, nullptr);
  EXPECT_TRUE(clientGot(connectCall(clientNo, 200, "")));
  EXPECT_EQ(manager().loginData().mode, 1u);
  EXPECT_EQ(manager().simplyLoginToken(), "");
}

TEST_F(LoginTest, ATransferPolicyWithATokenResetRelogsAtOnceToTheNamedConnectorUnseen) {
  const uint32_t clientNo = login();
  UserAuthRespInner answer;
  answer.set_linkid(kLinkId);
  ServerAddr* address = answer.mutable_transferpolicy()->add_addrs();
  address->set_ip("10.0.0.9");
  address->set_port(8085);
  answer.mutable_transferpolicy()->set_resettoken(1);
  ASSERT_TRUE(becomesPending(clientNo));
  receive(envelopeOf(20, clientNo, &answer));

  ASSERT_TRUE(sendsReach(20, 2)) << "the relogin follows at once";
  const FakeTransport::Sent relogin = transport_.sent().back();
  EXPECT_EQ(relogin.host + ":" + std::to_string(relogin.port), "10.0.0.9:8085");
  MsgLiteInner envelope;
  UserAuthInner auth;
  ASSERT_TRUE(sentFrame(20, envelope, &auth));
  EXPECT_EQ(auth.authtype(), 1u) << "the token reset makes it a full login";
  settle();
  for (const std::string& call : results()) {
    EXPECT_NE(call.rfind("2(" + std::to_string(clientNo) + ",200", 0), 0u) << "nothing reported";
  }
}

TEST_F(LoginTest, ATransferPolicyNamingNoUsableAddressIsNotFollowed) {
  const uint32_t clientNo = login();
  UserAuthRespInner answer;
  ServerAddr* address = answer.mutable_transferpolicy()->add_addrs();
  address->set_ip("10.0.0.9\r\nX");
  address->set_port(8085);
  answer.mutable_transferpolicy()->set_resettoken(1);
  answerLogin(clientNo, &answer);
  EXPECT_EQ(currentCore().m_authState, kAuthAuthenticated);
  EXPECT_EQ(sentCount(20), 1u);
}

TEST_F(LoginTest, AKickOffEndsTheCallsAndPausesTheLinkForGood) {
  loggedIn();
  ServiceLog::clear();
  UserAuthRespInner notice;
  notice.set_authstate(1);
  notice.set_kickofftext("logged in elsewhere");
  receive(envelopeOf(6, 0, &notice));
  ASSERT_TRUE(clientGets(connectCall(
      0, 200, "{\n\t\"authState\":\t1,\n\t\"kickoffText\":\t\"logged in elsewhere\"\n}")));
  EXPECT_TRUE(ServiceLog::contains("call:ReleaseAllCalls"));
  EXPECT_TRUE(ServiceLog::contains("transport:closeAll"));
  EXPECT_FALSE(g_bAuthState);
  EXPECT_EQ(currentCore().m_authState, kAuthNone);
  EXPECT_EQ(manager().simplyLoginToken(), "");
  EXPECT_EQ(transport_.keepAliveIntervalMs, 86400000) << "no heartbeats";

  transport_.ops.connectError(171307, "10.0.0.1", 8085, 0);
  settle();
  EXPECT_EQ(sentCount(20), 1u) << "a lost link is not brought back";
}

// A user who signs out and at once in again: the login takes the place of the logout asked
// before it, however far that had gone (still queued behind the login, which goes to the head;
// sent, its answer then given by the login's cancelling or later by the server). The logout ends
// with one 171141 and ends nothing of the new session: its link stays and is not paused. A logout
// asked after the login goes after it and logs out.
TEST_F(LoginTest, ALoginTakesThePlaceOfALogoutAskedBeforeIt) {
  enum class Logout { kQueued, kSent, kAfterTheLogin };
  for (const Logout c : {Logout::kQueued, Logout::kSent, Logout::kAfterTheLogin}) {
    SCOPED_TRACE(static_cast<int>(c));
    loggedIn();
    const std::size_t logoutsSent = sentCount(qvproto::kLogoutType);
    uint32_t logout = 0;
    uint32_t relogin = 0;
    if (c == Logout::kSent) {
      ASSERT_EQ(KRTClient::logout(&logout), 0);
      ASSERT_TRUE(becomesPending(logout));
      relogin = login(2);
    } else {
      // The request thread is held in a send while both are asked.
      transport_.holdSends(true);
      const uint32_t stuck = request(kDeleteRead);
      ASSERT_TRUE(eventually([&] { return !transport_.sent().empty() && transport_.sent().back().clientNo == stuck; }));
      if (c == Logout::kQueued) {
        ASSERT_EQ(KRTClient::logout(&logout), 0);
        relogin = login(2);
      } else {
        relogin = login(2);
        ASSERT_EQ(KRTClient::logout(&logout), 0);
      }
      ServiceLog::clear();
      transport_.holdSends(false);
    }
    if (c == Logout::kAfterTheLogin) {
      ASSERT_TRUE(becomesPending(logout)) << "sent after the login";
      answer(qvproto::kLogoutType, logout, 200);
      ASSERT_TRUE(clientGets("3(" + std::to_string(logout) + ",200)"));
      EXPECT_FALSE(g_bAuthState);
      EXPECT_TRUE(ServiceLog::contains("transport:closeAll"));
      continue;
    }
    ASSERT_TRUE(clientGets("3(" + std::to_string(logout) + ",171141)"));
    if (c == Logout::kSent) {
      answer(qvproto::kLogoutType, logout, 200);  // the server's, late
    } else {
      EXPECT_EQ(sentCount(qvproto::kLogoutType), logoutsSent) << "never sent";
    }
    answerLogin(relogin, nullptr);
    settle();
    EXPECT_TRUE(g_bAuthState) << "the new session keeps its link";
    EXPECT_EQ(currentCore().m_authState, kAuthAuthenticated);
    EXPECT_FALSE(ServiceLog::contains("transport:closeAll"));
    std::size_t logoutResults = 0;
    for (const std::string& call : ClientRecorder::calls()) logoutResults += call.rfind("3(", 0) == 0;
    EXPECT_EQ(logoutResults, 1u) << "one result for the logout";
    ClientRecorder::clear();
  }
}

// A user signs out of one account and at once in to another. The logout, still queued behind
// the login (which goes to the head), is sent first: the server ends that account's session (its
// pushes, its notifications to this device) before it takes the login. The logout ends with one
// 171141, the server's late answer included, and ends nothing of the new session.
TEST_F(LoginTest, ALoginOfAnotherAccountSendsTheLogoutItReplacesFirst) {
  loggedIn();
  const std::size_t logoutsSent = sentCount(qvproto::kLogoutType);
  transport_.holdSends(true);
  const uint32_t stuck = request(kDeleteRead);
  ASSERT_TRUE(eventually([&] { return !transport_.sent().empty() && transport_.sent().back().clientNo == stuck; }));
  uint32_t logout = 0;
  ASSERT_EQ(KRTClient::logout(&logout), 0);
  uint32_t other = 0;
  ASSERT_EQ(KRTClient::login(&other, "bob", "bob-token", kAppId, kPhone, kImei, 3, 1, 1, nullptr), 0);
  ServiceLog::clear();
  transport_.holdSends(false);
  ASSERT_TRUE(sendsReach(qvproto::kUserAuthType, 2));
  EXPECT_EQ(sentCount(qvproto::kLogoutType), logoutsSent + 1);
  std::vector<uint32_t> order;
  for (const FakeTransport::Sent& sent : transport_.sent()) {
    if (sent.clientNo == logout || sent.clientNo == other) order.push_back(sent.clientNo);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{logout, other})) << "the logout goes first";
  ASSERT_TRUE(clientGets("3(" + std::to_string(logout) + ",171141)"));
  answer(qvproto::kLogoutType, logout, 200);  // the server's, late
  answerLogin(other, nullptr);
  settle();
  EXPECT_TRUE(g_bAuthState) << "the new session keeps its link";
  EXPECT_FALSE(ServiceLog::contains("transport:closeAll"));
  std::size_t logoutResults = 0;
  for (const std::string& call : ClientRecorder::calls()) logoutResults += call.rfind("3(", 0) == 0;
  EXPECT_EQ(logoutResults, 1u) << "one result for the logout";
}

// The core's own relogin, queued before the client's login or taken while that login waits for
// its answer, is never sent: sent after it, it would cancel the login that makes the session.
// It ends with 171141; the client's login gets its own answer.
TEST_F(LoginTest, TheCoresReloginNeverCancelsTheClientsLogin) {
  for (const bool pending : {true, false}) {
    SCOPED_TRACE(pending ? "taken while the login waits" : "queued before the login");
    uint32_t relogin = 0;
    uint32_t clientLogin = 0;
    if (pending) {
      clientLogin = login(2);
      ASSERT_TRUE(becomesPending(clientLogin));
      ASSERT_EQ(manager().AsynRelogin(&relogin, 3), 0);
    } else {
      transport_.holdSends(true);
      const uint32_t stuck = request(kDeleteRead);
      ASSERT_TRUE(eventually([&] { return !transport_.sent().empty() && transport_.sent().back().clientNo == stuck; }));
      ASSERT_EQ(manager().AsynRelogin(&relogin, 3), 0);
      clientLogin = login(2);
      transport_.holdSends(false);
    }
    ASSERT_TRUE(clientGets(connectCall(relogin, 171141, "")));
    answerLogin(clientLogin, nullptr);
    settle();
    for (const FakeTransport::Sent& sent : transport_.sent()) EXPECT_NE(sent.clientNo, relogin) << "never sent";
    EXPECT_FALSE(clientGot(connectCall(clientLogin, 171141, "")));
    EXPECT_EQ(currentCore().m_authState, kAuthAuthenticated);
    ClientRecorder::clear();
  }
}

// The app ends while logged in, its logout unanswered, and a core is made again in the same
// process: nobody is logged in on it. A lost link before its first login starts no relogin,
// which would sign in no one and cancel that login.
TEST_F(LoginTest, ACoreMadeAfterAnotherHasLoggedNobodyIn) {
  loggedIn();
  ASSERT_TRUE(g_bAuthState);
  uint32_t logout = 0;
  ASSERT_EQ(KRTClient::logout(&logout), 0);
  ASSERT_EQ(KRTClient::unInitialize(), 0);
  initializeCore();
  ClientRecorder::clear();  // the new core numbers its requests from 1 again
  EXPECT_FALSE(g_bAuthState);
  const std::size_t logins = sentCount(qvproto::kUserAuthType);
  KRTClient::setNetworkType(3, 0, "10.0.0.2", nullptr, false);
  transport_.ops.connectError(171307, "10.0.0.1", 8085, 0);
  settle();
  EXPECT_EQ(currentCore().m_authState, kAuthNone) << "no relogin wanted";
  EXPECT_EQ(sentCount(qvproto::kUserAuthType), logins);
  const uint32_t clientNo = login();
  answerLogin(clientNo, nullptr);
  EXPECT_TRUE(clientGot(connectCall(clientNo, 200, "")));
}

// A user who signs out, in, out and in again at once: the last login is not refused for the
// first one still pending, which the logout between them withdrew. It replaces that login and
// the logouts asked before it; each request ends with one result.
TEST_F(LoginTest, ALoginAfterALogoutReplacesTheLoginPendingBeforeIt) {
  loggedIn();
  const uint32_t first = login(1);
  ASSERT_TRUE(becomesPending(first));
  uint32_t logout = 0;
  ASSERT_EQ(KRTClient::logout(&logout), 0);
  uint32_t last = 0;
  ASSERT_EQ(KRTClient::login(&last, kAccount, kToken, kAppId, kPhone, kImei, 3, 1, 1, nullptr), 0);
  ASSERT_TRUE(clientGets(connectCall(first, 171141, "")));
  answerLogin(last, nullptr);
  settle();
  EXPECT_TRUE(g_bAuthState);
  std::size_t logoutResults = 0;
  for (const std::string& call : ClientRecorder::calls()) {
    logoutResults += call.rfind("3(" + std::to_string(logout) + ",", 0) == 0;
  }
  EXPECT_EQ(logoutResults, 1u);
  const uint32_t again = login(1);
  ASSERT_TRUE(becomesPending(again));
  uint32_t refused = 0;
  EXPECT_EQ(KRTClient::login(&refused, kAccount, kToken, kAppId, kPhone, kImei, 3, 1, 1, nullptr), 171143)
      << "without a logout between them, a pending login still refuses another";
}

TEST_F(LoginTest, ARedirectResultMovesTheNextReconnectToTheAssignedConnector) {
  loggedIn();
  qvcore_change_auth_ip(&currentCore(), "10.1.1.1", 8090, 1);
  const uint32_t own = 4242;
  reloginClientNo = own;
  EXPECT_TRUE(qvcore_process_auth_state(&currentCore(), own, 200, nullptr, 2));
  EXPECT_EQ(manager().redirectHost(), "10.1.1.1");

  transport_.ops.connectError(171307, "10.0.0.1", 8085, 0);
  ASSERT_TRUE(sendsReach(20, 2));
  const FakeTransport::Sent relogin = transport_.sent().back();
  EXPECT_EQ(relogin.host + ":" + std::to_string(relogin.port), "10.1.1.1:8090");
  MsgLiteInner envelope;
  UserAuthInner auth;
  ASSERT_TRUE(sentFrame(20, envelope, &auth));
  EXPECT_EQ(auth.authtype(), 1u) << "a new connector gets a full login";
  EXPECT_EQ(manager().redirectHost(), "") << "used once";
}

// One authentication result and what it leads to. `own`: the answer to the core's relogin.
struct AuthCase {
  const char* name;
  bool own;
  uint32_t mode;
  int32_t authState;
  int32_t reason;
  int64_t secondsSinceRelogin;
  bool reported;
  int32_t stateAfter;  // kStarted: a relogin went out at once
  bool keptAlive;      // g_bAuthState afterwards
  bool tokenCleared;   // checked in mode 2, where a token was held
  bool paused;
};
constexpr int32_t kStarted = -1;
constexpr int64_t kRecent = 5;

// clang-format off
const AuthCase kAuthCases[] = {
    // The core's own relogin.
    {"own 200 authenticates", true, 2, 0, 200, kRecent, true, 2, true, false, false},
    {"own 100 waits", true, 2, 0, 100, kRecent, true, 1, true, false, false},
    {"own 520005 gives up", true, 2, 0, 520005, kRecent, true, 0, false, true, true},
    {"own 520016 relogs unseen", true, 2, 0, 520016, kRecent, false, kStarted, true, true, false},
    {"own 529999 relogs unseen", true, 2, 0, 529999, kRecent, false, kStarted, true, true, false},
    {"own 520012 throttled", true, 2, 0, 520012, kRecent, true, 3, true, true, false},
    {"own 520012 past throttle", true, 2, 0, 520012, 10000, true, kStarted, true, true, false},
    {"own 550003 in mode 1 gives up", true, 1, 0, 550003, kRecent, true, 0, false, true, true},
    {"own 559999 throttled", true, 2, 0, 559999, 3332, false, 3, true, true, false},
    {"own 559999 past throttle", true, 2, 0, 559999, 3333, false, kStarted, true, true, false},
    {"own 550004 relogs at once", true, 2, 0, 550004, kRecent, false, kStarted, true, true, false},
    {"own 550003 waits", true, 2, 0, 550003, kRecent, true, 3, true, true, false},
    {"own 171141 changes nothing", true, 2, 0, 171141, kRecent, true, 1, true, false, false},
    {"own 171137 waits", true, 2, 0, 171137, kRecent, true, 3, true, false, false},
    {"own kick-off", true, 2, 1, 200, kRecent, true, 0, false, true, true},
    {"own kick-off elsewhere", true, 2, 4, 200, kRecent, true, 0, false, true, true},
    {"own redirect", true, 2, 2, 200, kRecent, true, 2, true, false, false},
    {"own relogin order", true, 2, 3, 200, kRecent, false, kStarted, true, true, false},
    {"own unknown state", true, 2, 5, 200, kRecent, true, 1, true, false, false},
    // A login of the client, a push or a relayed order.
    {"client 200 authenticates", false, 2, 0, 200, kRecent, true, 2, true, false, false},
    {"client 520005 gives up", false, 2, 0, 520005, kRecent, true, 0, false, true, true},
    {"client 520012 gives up", false, 2, 0, 520012, kRecent, true, 0, false, true, true},
    {"client 100 waits", false, 2, 0, 100, kRecent, true, 1, true, false, false},
    {"client 171137 mode 1 gives up", false, 1, 0, 171137, kRecent, true, 0, false, true, true},
    {"client 171137 throttled", false, 2, 0, 171137, kRecent, true, 3, true, false, false},
    {"client 171137 past throttle", false, 2, 0, 171137, 10000, true, kStarted, true, false, false},
    {"client 550003 drops token", false, 2, 0, 550003, kRecent, true, 3, true, true, false},
    {"client 171141 replaced", false, 2, 0, 171141, kRecent, true, 1, true, false, false},
    {"client kick-off", false, 2, 1, 200, kRecent, true, 0, false, true, true},
    {"client redirect", false, 2, 2, 200, kRecent, true, 2, true, false, false},
    {"client relogin order", false, 2, 3, 200, kRecent, false, kStarted, true, true, false},
};
// clang-format on

TEST_F(LoginTest, EveryAuthenticationResultFollowsItsRow) {
  constexpr uint32_t kOwnRelogin = 4242;
  constexpr uint32_t kOtherLogin = 4243;
  for (const AuthCase& c : kAuthCases) {
    SCOPED_TRACE(c.name);
    // Logged in; mode 1 stays only while no answer had content (and so no token).
    const uint32_t clientNo = login(c.mode);
    UserAuthRespInner answer;
    answer.set_linkid(kLinkId);
    answerLogin(clientNo, c.mode == 2 ? &answer : nullptr);
    ASSERT_TRUE(g_bAuthState);

    currentCore().m_authState = kAuthLoginSent;
    reloginClientNo = kOwnRelogin;
    const int64_t now = GetTimeSeconds();
    currentCore().reloginStartTimeSecondLatest = now - c.secondsSinceRelogin;
    const std::size_t loginsBefore = sentCount(20);

    const bool reported = qvcore_process_auth_state(&currentCore(), c.own ? kOwnRelogin : kOtherLogin,
                                                    c.reason, nullptr, c.authState);
    EXPECT_EQ(reported, c.reported);
    const bool started = currentCore().reloginStartTimeSecondLatest == now;
    EXPECT_EQ(started, c.stateAfter == kStarted);
    EXPECT_EQ(currentCore().m_authState, c.stateAfter == kStarted ? kAuthLoginSent : c.stateAfter);
    EXPECT_EQ(g_bAuthState, c.keptAlive);
    if (c.mode == 2) {
      EXPECT_EQ(manager().simplyLoginToken().empty(), c.tokenCleared);
    }
    EXPECT_EQ(transport_.keepAliveIntervalMs == 86400000, c.paused);

    if (started) {
      ASSERT_TRUE(sendsReach(20, loginsBefore + 1));
      // Answered, so that no login stays pending for the next row's first login.
      ASSERT_TRUE(becomesPending(kOwnRelogin));
      receive(envelopeOf(20, kOwnRelogin, nullptr));
    }
    settle();
  }
}

}  // namespace

#include <algorithm>
#include <string>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/source/service_manage_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Answers reach the client through the handler of their type: 72 is client slot 25, 73 slot 47.

// An answer goes to the handler of its own type; it ends the request it names, which gets 171138
// when it was of another type, unless it says 100 (under way).
TEST_F(ServiceManageTest, AnAnswerReachesTheHandlerOfItsTypeAndEndsItsRequestUnlessUnderWay) {
  const struct {
    const char* name;
    uint32_t answerType;
    uint32_t code;
    Strings results;  // "#" stands for the request's number
    bool stillPending;
  } cases[] = {
      {"its own type", kDeleteRead, 200, {"25(#,200)"}, false},
      {"another type", kOfflineCall, 200, {"47(#,200)", "25(#,171138)"}, false},
      {"under way", kDeleteRead, 100, {"25(#,100)"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClientRecorder::clear();
    const uint32_t clientNo = request(kDeleteRead);
    ASSERT_TRUE(becomesPending(clientNo));
    Strings expected = c.results;
    for (std::string& call : expected) call.replace(call.find('#'), 1, std::to_string(clientNo));
    answer(c.answerType, clientNo, c.code);
    ASSERT_TRUE(clientGets(expected.back()));
    EXPECT_EQ(results(), expected);
    EXPECT_EQ(isPending(clientNo), c.stillPending);
  }
}

TEST_F(ServiceManageTest, ALoginAnswersItselfWithHundredThenCancelsWhatWasPendingInOrder) {
  KRTClient::setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  for (uint32_t clientNo : {30u, 10u, 20u}) ASSERT_TRUE(becomesPending(request(kDeleteRead, clientNo)));
  const uint32_t call = callRequest("call-1");
  ASSERT_TRUE(becomesPending(call));

  MsgLiteInner login;
  ASSERT_EQ(qvproto::fillRequestEnvelope(login, qvproto::kUserAuthType, 50, nullptr), 0);
  ASSERT_EQ(manager().PutEnvelopeRequest(login, QVserviceManage::QueuePosition::Head), 0);
  ASSERT_TRUE(clientGets("25(30,171141)"));

  // The login's own local answer is dispatched first (its handler is the login session's); the
  // trace shows where it went.
  Strings order;
  for (const std::string& call : ClientRecorder::calls()) {
    if (call.find("prototype=20,protoerrorcode=100,protoclientno=50") != std::string::npos) {
      order.push_back("login:100");
    } else if (call.rfind("25(", 0) == 0) {
      order.push_back(call);
    }
  }
  EXPECT_EQ(order, (Strings{"login:100", "25(10,171141)", "25(20,171141)", "25(30,171141)"}));
  EXPECT_TRUE(ServiceLog::contains("call:PostCallEvent(call-1,32)"));
  EXPECT_TRUE(becomesPending(50)) << "the login itself was sent";
  for (uint32_t cleared : {10u, 20u, 30u, call}) EXPECT_FALSE(isPending(cleared));
  EXPECT_EQ(transport_.sent().back().linkMode, kLinkModeConnect);
}

// A request unanswered in time gets the time-out; the server's late answer gives it no second
// result, except a chat message's: the server took it after all, and its sender must hear so.
TEST_F(ServiceManageTest, NoAnswerInTimeGivesTimeOutAndTheLateAnswerNoSecondResultButAMessagesDelivery) {
  g_bAuthState = true;
  const struct {
    const char* name;
    uint32_t type;
    Strings results;  // "#" stands for the request's number
  } cases[] = {
      {"a delete", kDeleteRead, {"25(#,171137)"}},
      {"a chat message", qvproto::kSendMessageType, {"12(#,171137)", "12(#,200)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClientRecorder::clear();
    const uint32_t clientNo = request(c.type);
    ASSERT_TRUE(becomesPending(clientNo));
    Strings expected = c.results;
    for (std::string& call : expected) call.replace(call.find('#'), 1, std::to_string(clientNo));
    clock_->advance(60);
    settle();
    EXPECT_FALSE(clientGot(expected[0])) << "sixty seconds are not too late yet";

    ASSERT_TRUE(advanceUntil(1, [&] { return clientGot(expected[0]); }));
    EXPECT_TRUE(eventually([] { return ServiceLog::contains("transport:keepAlive(0)"); }))
        << "a heartbeat tests the link";

    answer(c.type, clientNo, 200);
    ASSERT_TRUE(clientGets(expected.back()));
    settle();
    EXPECT_EQ(results(), expected);
    EXPECT_FALSE(isPending(clientNo)) << "the late answer ended the entry";
  }
}

TEST_F(ServiceManageTest, ConnectAcknowledgementKeepsTheRequestPendingUntilItTimesOut) {
  const uint32_t clientNo = request(kDeleteRead);
  ASSERT_TRUE(becomesPending(clientNo));
  answer(kDeleteRead, clientNo, 202);
  settle();
  EXPECT_TRUE(results().empty()) << "202 reaches no handler";
  EXPECT_TRUE(isPending(clientNo));
  EXPECT_TRUE(advanceUntil(61, [&] { return clientGot("25(1,171137)"); }));
}

TEST_F(ServiceManageTest, ReloginCodesGoToTheLoginStateOnlyWhereNoHandlerTakesThem) {
  linkEnabled = true;
  answer(qvproto::kConfirmMessageType, 7, 550001);  // the confirmation has no answer handler
  answer(kDeleteRead, 8, 550002);
  push(99, 550003);
  MsgLiteInner untyped;
  untyped.set_clientno(9);
  untyped.set_errorcode(559999);
  receive(untyped);
  answer(16, 10, 549999);
  settle();
  EXPECT_EQ(results(), (Strings{"2(7,550001,\"\")", "25(8,550002)", "2(0,550003,\"\")", "2(9,559999,\"\")"}));
}

TEST_F(ServiceManageTest, FailedSendsAreAnsweredLocally) {
  g_bAuthState = true;
  transport_.scriptSends({-1});
  request(kDeleteRead);
  ASSERT_TRUE(clientGets("25(1,171139)"));
  EXPECT_TRUE(eventually([] { return ServiceLog::contains("transport:keepAlive(0)"); }));

  transport_.scriptSends({1, 1});
  request(kDeleteRead);
  ASSERT_TRUE(clientGets("25(2,171140)"));
  EXPECT_EQ(transport_.sent().size(), 3u) << "one try, then two";
  EXPECT_FALSE(ServiceLog::contains("transport:closeAll"));
  EXPECT_FALSE(isPending(1));
  EXPECT_FALSE(isPending(2));
}

TEST_F(ServiceManageTest, ALoginThatCannotBeSentYetClosesTheConnectionsBeforeTryingAgain) {
  transport_.scriptSends({1, 1});
  MsgLiteInner login;
  ASSERT_EQ(qvproto::fillRequestEnvelope(login, 20, 5, nullptr), 0);
  ASSERT_EQ(manager().PutEnvelopeRequest(login, QVserviceManage::QueuePosition::Head), 0);
  const auto closes = [] {
    const Strings entries = ServiceLog::entries();
    return std::count(entries.begin(), entries.end(), "transport:closeAll");
  };
  // One between the two tries; then one from the pause that follows each result of the login
  // (100, then 171140), as both arrive while the client wants no link. The second try is seen
  // before its result is queued: the count, not the send, says the login has ended.
  ASSERT_TRUE(eventually([&] { return closes() == 3; }));
  settle();
  EXPECT_EQ(closes(), 3);
  EXPECT_EQ(transport_.sent().size(), 2u);
  EXPECT_FALSE(isPending(5));
}

TEST_F(ServiceManageTest, TheRateGuardRefusesTheRequestPastThreeHundredAndOneInAMinute) {
  transport_.scriptSends({}, -1);  // every send fails: nothing stays pending
  for (int i = 0; i < 301; ++i) request(16);  // no answer handler
  const uint32_t refused = request(kDeleteRead);
  ASSERT_EQ(refused, 302u);
  ASSERT_TRUE(clientGets("25(302,171144)"));
  EXPECT_EQ(transport_.sent().size(), 301u) << "the refused request was not sent";

  clock_->advance(61);
  request(kDeleteRead);
  ASSERT_TRUE(clientGets("25(303,171139)")) << "a new window admits it";
  EXPECT_EQ(transport_.sent().size(), 302u);
}

// The window admits its opening request and 300 more, whatever their type. Sync and its
// confirmations, the client's own work, go sixteen more in each five seconds of it and 190 at
// most, the rest waiting (held, not failed), so that the user always has 110 of the window; the
// user's requests past it are refused, a logout waits for the next window instead.
TEST_F(ServiceManageTest, SyncAndConfirmationsArePacedAndLeaveTheUserAHundredAndTenOfTheWindow) {
  constexpr uint32_t kSync = qvproto::kSyncMessageType;
  constexpr uint32_t kConfirm = qvproto::kConfirmMessageType;
  transport_.scriptSends({}, -1);  // every send fails: nothing stays pending
  const auto sentOf = [&](uint32_t clientNo) {
    for (const auto& frame : transport_.sent()) {
      if (frame.clientNo == clientNo) return true;
    }
    return false;
  };
  const auto sentCount = [&] { return transport_.sent().size(); };
  request(16);  // opens the window, uncounted
  for (int i = 0; i < 16; ++i) request(kSync);
  const uint32_t paced = request(kSync);
  ASSERT_TRUE(requestThreadPassed());
  EXPECT_EQ(sentCount(), 18u);
  EXPECT_FALSE(sentOf(paced)) << "the first slice's sixteen went";
  for (const std::string& result : results()) {
    EXPECT_FALSE(result.starts_with("16(" + std::to_string(paced) + ",")) << "held, not answered";
  }
  ASSERT_TRUE(advanceUntil(5, [&] { return sentOf(paced); }, 0));

  // Slice by slice the background share grows, to 190 at most.
  for (int second = 5; second <= 55; second += 5) {
    for (int i = 0; i < 20; ++i) request(kSync);
    if (second > 5) clock_->advance(5);
    const std::size_t share = std::min(16u * static_cast<unsigned>(second / 5 + 1), 190u);
    ASSERT_TRUE(eventually([&] { return sentOfType(kSync) == share; })) << "at " << second << " s: " << sentOfType(kSync);
  }
  ASSERT_TRUE(requestThreadPassed());
  settle();
  EXPECT_EQ(sentOfType(kSync), 190u);

  // The user has the rest: 110 with the two markers, then refusals; call signalling is the
  // user's too; a logout waits.
  for (int i = 0; i < 106; ++i) request(16);
  const uint32_t call = callRequest("call-in-burst");
  ASSERT_TRUE(requestThreadPassed());
  EXPECT_TRUE(sentOf(call));
  EXPECT_EQ(sentCount(), 301u);
  const uint32_t refused = request(kDeleteRead);
  ASSERT_TRUE(clientGets("25(" + std::to_string(refused) + ",171144)"));
  const uint32_t logout = request(qvproto::kLogoutType);
  const uint32_t replacedConfirm = request(kConfirm);
  const uint32_t heldConfirm = request(kConfirm);
  ASSERT_TRUE(clientGets("25(" + std::to_string(request(kDeleteRead)) + ",171144)"));
  EXPECT_EQ(sentCount(), 301u) << "the window is full";
  EXPECT_FALSE(clientGot("3(" + std::to_string(logout) + ",171144)")) << "a logout is not refused";

  // The next window opens with the logout, then the background work held for it: the newest
  // confirmation first, then the syncs; the older confirmation is gone.
  ASSERT_TRUE(advanceUntil(6, [&] { return sentOf(logout); }, 2));
  ASSERT_TRUE(clientGets("3(" + std::to_string(logout) + ",171139)"));
  const auto sent = transport_.sent();
  EXPECT_EQ(sent[301].clientNo, logout);
  EXPECT_FALSE(sentOf(replacedConfirm));
  EXPECT_FALSE(sentOf(heldConfirm)) << "a logout ends the session's held work";
}

// Held background work ends with its session: a login or a logout answers the held sync 171141,
// and neither it nor the held confirmation is sent. After the logout nothing is sent at all until
// the next login: a request is answered 171004 at once.
TEST_F(ServiceManageTest, HeldBackgroundWorkEndsWithItsSession) {
  constexpr uint32_t kSync = qvproto::kSyncMessageType;
  constexpr uint32_t kConfirm = qvproto::kConfirmMessageType;
  transport_.scriptSends({}, -1);
  const auto sentOf = [&](uint32_t clientNo) {
    for (const auto& frame : transport_.sent()) {
      if (frame.clientNo == clientNo) return true;
    }
    return false;
  };
  for (const uint32_t ending : {qvproto::kUserAuthType, qvproto::kLogoutType}) {
    SCOPED_TRACE(ending);
    clock_->advance(61);  // a fresh window
    request(16);
    for (int i = 0; i < 20; ++i) request(kSync);
    const uint32_t heldSync = request(kSync);
    const uint32_t heldConfirm = request(kConfirm);
    const uint32_t ends = request(ending);
    ASSERT_TRUE(clientGets("16(" + std::to_string(heldSync) + ",171141,\"\")"));
    settle();
    EXPECT_TRUE(sentOf(ends));
    clock_->advance(61);
    const char* markerAnswer = ending == qvproto::kLogoutType ? ",171004)" : ",171139)";
    for (int i = 0; i < 2; ++i) {
      const uint32_t marker = request(kDeleteRead);
      ASSERT_TRUE(clientGets("25(" + std::to_string(marker) + markerAnswer));
    }
    EXPECT_FALSE(sentOf(heldSync));
    EXPECT_FALSE(sentOf(heldConfirm));
  }
}

// The system's time set back or forward an hour inside a window neither holds nor frees the
// guard's requests: sync goes on at sixteen a slice to its 190, and the window still ends 60 s
// after it opened, not before, so the user's request past its 301 is refused until then.
TEST_F(ServiceManageTest, SettingTheSystemTimeNeitherHoldsNorFreesGuardedRequests) {
  constexpr uint32_t kSync = qvproto::kSyncMessageType;
  // The window's 190, then the next window's opening one and the sixteen of its first slice.
  constexpr int kSyncs = 207;
  transport_.scriptSends({}, -1);  // every send fails: nothing stays pending
  for (const double step : {-3600.0, 3600.0}) {
    SCOPED_TRACE(step);
    clock_->advance(61);  // a fresh window
    const std::size_t sentBefore = transport_.sent().size();
    const std::size_t syncsBefore = sentOfType(kSync);
    const auto syncsInWindow = [&] { return sentOfType(kSync) - syncsBefore; };
    int queued = 0;
    const auto queueSyncs = [&] {
      for (int i = 0; i < 20 && queued < kSyncs; ++i, ++queued) request(kSync);
    };
    request(16);  // opens the window, uncounted
    queueSyncs();
    ASSERT_TRUE(eventually([&] { return syncsInWindow() == 16; }));
    clock_->stepWall(step);
    ASSERT_TRUE(requestThreadPassed());
    EXPECT_EQ(syncsInWindow(), 16u) << "the step freed held syncs";

    for (int second = 5; second <= 55; second += 5) {
      queueSyncs();
      clock_->advance(5);
      const std::size_t share = std::min(16u * static_cast<unsigned>(second / 5 + 1), 190u);
      ASSERT_TRUE(eventually([&] { return syncsInWindow() == share; })) << "at " << second << " s: " << syncsInWindow();
    }
    ASSERT_TRUE(requestThreadPassed());
    EXPECT_EQ(syncsInWindow(), 190u);

    ASSERT_LE(transport_.sent().size() - sentBefore, 301u);
    const std::size_t room = 301 - (transport_.sent().size() - sentBefore);
    for (std::size_t i = 0; i < room; ++i) request(16);
    clock_->advance(5);  // 60 s into the window: it has not ended
    const uint32_t refused = request(kDeleteRead);
    ASSERT_TRUE(clientGets("25(" + std::to_string(refused) + ",171144)"));
    EXPECT_EQ(transport_.sent().size() - sentBefore, 301u);

    // The held syncs open the next window and take its first slice.
    clock_->advance(1);
    ASSERT_TRUE(eventually([&] { return syncsInWindow() == std::size_t{kSyncs}; })) << syncsInWindow();
  }
}

TEST_F(ServiceManageTest, CallSignallingPushesBypassTheResponseQueue) {
  MsgLiteInner signal;
  signal.set_type(127);
  signal.set_payload("invite");
  receive(signal);
  // Handed over on the transport's own thread, before the read entry returned.
  EXPECT_TRUE(ServiceLog::contains("call:TcpProtolBufEventReport(11)"));

  const uint32_t clientNo = callRequest("call-2");
  ASSERT_TRUE(becomesPending(clientNo));
  answer(127, clientNo, 200);
  settle();
  EXPECT_FALSE(isPending(clientNo)) << "a call-signalling answer goes the answers' way";
  Strings reports;
  for (const std::string& entry : ServiceLog::entries()) {
    if (entry.rfind("call:TcpProtolBufEventReport", 0) == 0) reports.push_back(entry);
  }
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ServiceManageTest, CallSignallingFailuresAreCallMessagesNotAnswers) {
  transport_.scriptSends({-1});
  callRequest("failed");
  ASSERT_TRUE(eventually([] { return ServiceLog::contains("call:PostCallEvent(failed,32)"); }));

  const uint32_t clientNo = callRequest("silent");
  ASSERT_TRUE(becomesPending(clientNo));
  ASSERT_TRUE(advanceUntil(61, [] { return ServiceLog::contains("call:PostCallEvent(silent,33)"); }));
  EXPECT_FALSE(isPending(clientNo));
  settle();
  EXPECT_TRUE(results().empty());
}

TEST_F(ServiceManageTest, ASendThatOutlastsTheResponseTimeOutEndsWithTheTimeOutAlone) {
  // A send can take longer than the time-out (a slow connect, a full socket): what the transport
  // then says must not give the request a second result.
  struct Case {
    const char* name;
    std::vector<int> sends;
  };
  const Case cases[] = {{"failed", {-1}}, {"not sent yet", {1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientRecorder::clear();
    transport_.scriptSends(c.sends);
    transport_.holdSends(true);
    const std::size_t before = transport_.sent().size();
    const uint32_t clientNo = request(kDeleteRead);
    ASSERT_TRUE(eventually([&] { return transport_.sent().size() == before + 1; }));
    ASSERT_TRUE(advanceUntil(61, [&] { return clientGot("25(" + std::to_string(clientNo) + ",171137)"); }));
    transport_.holdSends(false);
    // The request thread is done with it once it takes the next request.
    const uint32_t next = request(kOfflineCall);
    ASSERT_TRUE(becomesPending(next));
    answer(kOfflineCall, next, 200);
    settle();
    EXPECT_EQ(results(), (Strings{"25(" + std::to_string(clientNo) + ",171137)",
                                  "47(" + std::to_string(next) + ",200)"}));
    EXPECT_EQ(transport_.sent().size(), before + 2) << "no second try";
    EXPECT_FALSE(isPending(clientNo));
  }
}

TEST_F(ServiceManageTest, ACallSignallingSendThatOutlastsTheTimeOutGetsOneCallMessage) {
  transport_.scriptSends({-1});
  transport_.holdSends(true);
  callRequest("slow");
  ASSERT_TRUE(eventually([&] { return transport_.sent().size() == 1; }));
  ASSERT_TRUE(advanceUntil(61, [] { return ServiceLog::contains("call:PostCallEvent(slow,33)"); }));
  transport_.holdSends(false);
  ASSERT_TRUE(becomesPending(request(kOfflineCall)));
  EXPECT_FALSE(ServiceLog::contains("call:PostCallEvent(slow,32)"));
}

}  // namespace

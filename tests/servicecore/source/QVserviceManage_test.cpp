/*
 * Tests the manager's numbering, framing, queues and waiting times, partly by calling it directly
 * and partly by watching what its threads hand to the fake transport. A request gets its number
 * and envelope on the caller's side, waits in the request queue, and is sent by the request
 * thread; the response thread deals with answers and time-outs. Because sending happens on another
 * thread, tests poll with eventually or becomesPending before they check. Tests that inspect the
 * queue itself stop the threads first, or the records would be taken from under them.
 */
#include "servicecore/source/QVserviceManage.h"

#include <set>
#include <thread>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/login/MCMEventData.pb.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/source/service_manage_fixture.h"

namespace {

using Record = QVserviceManage::ServiceMessage;

// Builds a ready record with a one-byte payload, so that queue tests can skip the envelope step
// and tell records apart by number alone.
Record numbered(uint32_t clientNo) {
  Record record;
  record.clientNo = clientNo;
  record.type = 72;
  record.SetData("x", 1);
  return record;
}

// Zero has to be skipped on wrap-around because a request passed in with number 0 is asking for a
// new one.
TEST(ClientNumberTest, AfterTheLargestComesOneNeverZero) {
  EXPECT_EQ(QVserviceManage::FollowingClientNo(0), 1u);
  EXPECT_EQ(QVserviceManage::FollowingClientNo(41), 42u);
  EXPECT_EQ(QVserviceManage::FollowingClientNo(4294967294u), 4294967295u);
  EXPECT_EQ(QVserviceManage::FollowingClientNo(4294967295u), 1u);
}

TEST_F(ServiceManageTest, ClientNumbersStartAtOneAndNoTwoThreadsGetTheSame) {
  EXPECT_EQ(manager().GetNextClientNo(), 1u);
  // Sized before the threads start, so each thread appends to its own vector and no vector moves
  // meanwhile.
  std::vector<std::vector<uint32_t>> taken(4);
  std::vector<std::thread> threads;
  for (auto& numbers : taken) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) numbers.push_back(manager().GetNextClientNo());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<uint32_t> distinct;
  for (const auto& numbers : taken) distinct.insert(numbers.begin(), numbers.end());
  // 4000 distinct numbers running from 2 to 4001 mean no duplicate and no gap; 1 was taken above.
  EXPECT_EQ(distinct.size(), 4000u);
  EXPECT_EQ(*distinct.begin(), 2u);
  EXPECT_EQ(*distinct.rbegin(), 4001u);
}

TEST_F(ServiceManageTest, ABuilderGetsANumberWrittenBackOrKeepsItsOwn) {
  manager().SetServerAddress("5.2.2.9", "10.1.1.1", 8085);
  uint32_t fresh = 0;
  EXPECT_EQ(manager().PutMsgLiteRequest(&fresh, 11, nullptr), 0);
  EXPECT_EQ(fresh, 1u);
  uint32_t own = 77;
  EXPECT_EQ(manager().PutMsgLiteRequest(&own, kDeleteRead, nullptr), 0);
  EXPECT_EQ(own, 77u);
  EXPECT_EQ(manager().PutMsgLiteRequest(nullptr, kDeleteRead, nullptr), 0) << "a number, not written";
  ASSERT_TRUE(eventually([&] { return transport_.sent().size() == 3; }));
  const std::vector<FakeTransport::Sent> sent = transport_.sent();
  EXPECT_EQ(sent[0].type, 11u);
  EXPECT_EQ(sent[0].clientNo, 1u);
  EXPECT_EQ(sent[1].clientNo, 77u);
  // The null pointer still drew a number from the counter, and it is 2: the caller's own 77 did
  // not move the counter.
  EXPECT_EQ(sent[2].clientNo, 2u);
  for (const FakeTransport::Sent& frame : sent) {
    EXPECT_EQ(frame.linkMode, kLinkModeExisting) << "only a login opens a connection";
    EXPECT_EQ(frame.host, "10.1.1.1");
    EXPECT_EQ(frame.port, 8085);
  }
}

TEST_F(ServiceManageTest, ARecordThatCannotBeFramedIsRefusedAndNothingQueued) {
  MCMDataInner incomplete;  // its required event is missing
  uint32_t clientNo = 0;
  // Protobuf will not serialize a record that lacks a required field, so the error comes back from
  // the call itself, with a drawn number and with a fixed one alike.
  EXPECT_EQ(manager().PutMsgLiteRequest(&clientNo, 126, &incomplete), 171132);
  EXPECT_EQ(manager().PutMsgLiteRequestFixedNo(5, 126, &incomplete), 171132);
  settle();
  EXPECT_TRUE(transport_.sent().empty());
}

TEST_F(ServiceManageTest, StoppingJoinsBothThreadsAndNothingStartsThemAgain) {
  manager().StopProcessing();
  EXPECT_EQ(manager().IsReqProcessing, PROCESS_STATUS_OVER);
  EXPECT_EQ(manager().IsResProcessing, PROCESS_STATUS_OVER);
  answer(kDeleteRead, 1, 200);
  manager().PutReqMessage(numbered(1));
  EXPECT_EQ(manager().IsResProcessing, PROCESS_STATUS_OVER) << "a response does not restart it";
  EXPECT_EQ(manager().GetReqQueueSize(), 1u) << "the request stays queued, unsent";
  EXPECT_EQ(manager().StopProcessing(), 0) << "a second stop has nothing to join";
}

TEST_F(ServiceManageTest, LoginsAndConfirmationsGoToTheHeadOfTheQueue) {
  manager().StopProcessing();  // so that nothing takes from the queue meanwhile
  manager().PutReqMessage(numbered(1));
  manager().PutReqMessage(numbered(2));
  manager().PutReqMessageFront(numbered(3));
  EXPECT_EQ(manager().GetReqQueueSize(), 3u);
  const uint32_t expected[] = {3, 1, 2};
  for (uint32_t clientNo : expected) {
    Record taken;
    // Taking a record also removes it, so the loop empties the queue and the next call gets
    // 171131.
    ASSERT_EQ(manager().GetReqMessage(taken), 0);
    EXPECT_EQ(taken.clientNo, clientNo);
  }
  Record none;
  EXPECT_EQ(manager().GetReqMessage(none), 171131);
  EXPECT_EQ(manager().GetResMessage(none), 171131);
}

TEST_F(ServiceManageTest, TheResponseThreadSleepsUntilTheOldestRequestCanTimeOut) {
  EXPECT_EQ(manager().ComputeResponseWait(), 86400) << "a day while nothing waits";
  const uint32_t first = request(kDeleteRead);
  ASSERT_TRUE(becomesPending(first));
  // A request may wait a full 60 seconds and is late only after that, hence 61.
  EXPECT_EQ(manager().ComputeResponseWait(), 61);
  clock_->advance(30);
  const uint32_t second = request(kDeleteRead);
  ASSERT_TRUE(becomesPending(second));
  // The first request is 30 seconds old: 61 - 30 = 31. The second alone would give 61.
  EXPECT_EQ(manager().ComputeResponseWait(), 31) << "the oldest counts";
  // The second request times out 61 s after it was made: the clock stays short of that.
  ASSERT_TRUE(advanceUntil(31, [&] { return clientGot("25(1,171137)"); }, 28));
  // The elapsed time is read from the clock, as advanceUntil decides where it stops. At 61 seconds
  // after kStart the second request is 31 seconds old and 30 remain.
  const auto sinceSecond = static_cast<int32_t>(clock_->now() - kStart) - 30;
  EXPECT_EQ(manager().ComputeResponseWait(), 61 - sinceSecond)
      << "answered locally: only the second waits";
}

TEST_F(ServiceManageTest, AnAcceptedRequestReportsTheLinkUpWithTheKeepAliveInterval) {
  // Writes the notice to the service log, where the test can poll for it.
  KRTClient::core()->m_callbacks.linkNotice = [](QVCore*, int32_t state, int32_t intervalMs) {
    ServiceLog::add("linkNotice(" + std::to_string(state) + "," + std::to_string(intervalMs) + ")");
  };
  request(kDeleteRead);
  EXPECT_TRUE(eventually([] { return ServiceLog::contains("linkNotice(1,60000)"); }));
}

TEST_F(ServiceManageTest, TheKeepAliveMarkerSendsAHeartbeatAtOnce) {
  g_bAuthState = true;
  EXPECT_EQ(manager().AsynKeepAliveNOW(), 0);
  EXPECT_TRUE(eventually([] { return ServiceLog::contains("transport:keepAlive(0)"); }));
  // Heartbeats show up in the service log and frames in sent(), so the two checks together tell a
  // heartbeat from a request.
  EXPECT_TRUE(transport_.sent().empty()) << "the marker is no frame";
}

}  // namespace

// Sending chat messages through the message manager, the core and the loopback service.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/format.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"

namespace {

class SendMessages : public MessageTest {
 protected:
  QVMessageManagerImplement& manager() { return *facade().messageManagerImp(); }


  // Sends and collects the completion's results into `results`.
  std::string send(const std::shared_ptr<QVMessage>& message, std::vector<SendResult>& results) {
    return manager().sendMessage(message, {}, into(results));
  }
  // The refusal arrives half a second after the call, not before.
  SendResult refusal(const std::shared_ptr<QVMessage>& message) {
    std::vector<SendResult> results;
    send(message, results);
    h().runUntilIdle();
    h().advance(0.499);
    EXPECT_TRUE(results.empty());
    h().advance(0.001);
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? SendResult{} : results[0];
  }
};

TEST_F(SendMessages, ChecksRefuseHalfASecondLaterAndStopAtTheFirstFailure) {
  std::vector<SendResult> results;
  const auto notLoggedIn = refusal(textTo("", "hi"));
  EXPECT_EQ(notLoggedIn.code, 170003);
  EXPECT_EQ(notLoggedIn.text, "未登录到云平台");
  EXPECT_EQ(notLoggedIn.message->messageState(), kQVMessageStateFailed);

  logIn();
  auto file = foundation::make<QVFileMessageBody>();
  const struct {
    const char* name;
    std::shared_ptr<QVMessage> message;
    int64_t code;
    const char* text;
    bool withMessage;
  } cases[] = {
      {"no receiver", textTo("", "hi"), 170002, "接收者为空", true},
      {"65-character receiver", textTo(std::string(65, 'b'), "hi"), 170002, "接收者账号长度超过64位", true},
      {"2049 characters", textTo(kPeer, std::string(2048, 'x') + "字"), 170001, "发送文本内容超过2048字符", true},
      {"file without path", messageWith(file), 170002, "文件路径为空", false},
      {"call record", messageWith(foundation::make<QVCallMessageBody>()), 170012, "确认传入的类型是否正确", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = refusal(c.message);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.message != nullptr, c.withMessage);
    EXPECT_EQ(c.message->messageState(), kQVMessageStateFailed);
    EXPECT_EQ(c.message->from(), kAccount);
  }
}

TEST_F(SendMessages, LimitsAreInclusiveAndTheSentMessageEndsSentWithTheAcceptedId) {
  logIn();
  std::vector<SendResult> results;
  h().advance(0.25);
  const auto message = textTo(std::string(64, 'b'), std::string(2047, 'x') + "字");
  comm_->addAccount(std::string(64, 'b'), "token");
  const std::string id = send(message, results);
  EXPECT_EQ(message->messageState(), kQVMessageStateSending);
  ASSERT_NE(id.find('|'), std::string::npos);
  EXPECT_EQ(id.substr(0, id.find('|')), comm_->linkIdOf(kAccount));
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 5));
  EXPECT_EQ(results[0].code, 200);
  EXPECT_EQ(results[0].message, message);
  EXPECT_EQ(message->messageState(), kQVMessageStateSent);
  EXPECT_EQ(comm_->mailbox(std::string(64, 'b')).size(), 1u);

  // Without a completion nothing is kept and the id stays the time of the call.
  const auto quiet = textTo(kPeer, "quiet");
  const std::string quietId = manager().sendMessage(quiet, {}, nullptr);
  EXPECT_EQ(quietId, foundation::format("%lld", static_cast<long long>(h().now() * 1000)));
  ASSERT_TRUE(h().pumpUntil([&] { return comm_->mailbox(kPeer).size() == 1; }, 5));
}

TEST_F(SendMessages, ARefusedSendWithoutCompletionStillEndsFailed) {
  const auto message = textTo(kPeer, "hi");
  manager().sendMessage(message, {}, nullptr);
  EXPECT_EQ(message->messageState(), kQVMessageStateSending);
  h().advance(0.5);
  h().runUntilIdle();
  EXPECT_EQ(message->messageState(), kQVMessageStateFailed);
}

// The connect reports of a login, in order.
class ConnectWatcher : public MessageListener {
 public:
  void onConnected(const QVError& error) override { connected.push_back(error.errorCode()); }
  std::vector<int64_t> connected;
};

// A login while logged in (the chat screen logs in whenever it opens) reports "connecting" (100)
// until its answer: a text sent meanwhile goes out on the link behind the login and is answered,
// where it was refused as not logged in (170003), and lost.
TEST_F(SendMessages, ATextSentWhileALoginOfTheSessionIsUnderWayGoesOutBehindIt) {
  logIn();
  const auto watcher = foundation::make<ConnectWatcher>();
  facade().setDelegate(watcher);
  comm_->holdLoginAnswers(true);
  std::vector<int64_t> login;
  facade().login(loginInfo(), [&login](const QVError& error) { login.push_back(error.errorCode()); });
  ASSERT_TRUE(h().pumpUntil([&] { return !watcher->connected.empty(); }, 20));
  EXPECT_EQ(watcher->connected, std::vector<int64_t>{100});

  std::vector<SendResult> results;
  const auto message = textTo(kPeer, "ping");
  send(message, results);
  h().runUntilIdle();
  h().advance(0.5);  // when a refusal comes
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 20));
  EXPECT_EQ(results[0].code, 200) << "answered while the login's answer still waits";
  EXPECT_EQ(message->messageState(), kQVMessageStateSent);
  EXPECT_EQ(comm_->mailbox(kPeer).size(), 1u);
  EXPECT_TRUE(login.empty());

  comm_->holdLoginAnswers(false);
  ASSERT_TRUE(h().pumpUntil([&] { return !login.empty(); }, 20));
  EXPECT_EQ(login, std::vector<int64_t>{200});
  EXPECT_EQ(watcher->connected, std::vector<int64_t>{100}) << "the answer went to the login's completion alone";
  EXPECT_TRUE(facade().isRegisted());
}

TEST_F(SendMessages, ReportsCompleteOnceAndTheRecordGoesThirtySecondsLater) {
  logIn();
  // The service keeps the answers back: the test gives the reports itself.
  comm_->holdSendAnswers(true);
  std::vector<SendResult> results;
  const auto message = textTo(kPeer, "hi");
  const std::string id = send(message, results);
  const auto clientNo = static_cast<uint32_t>(std::stoul(id.substr(id.find('|') + 1)));
  const auto registry = QVShareData::sharedInstance();
  ASSERT_TRUE(registry->getCallbackOfClientNo(clientNo));

  facade().onMessageSendReport(QVResultDictionary(clientNo + 100, 200));
  EXPECT_TRUE(results.empty()) << "a report nobody waits for is dropped";
  facade().onMessageSendReport(QVResultDictionary(clientNo, 520001));
  facade().onMessageSendReport(QVResultDictionary(clientNo, 200));
  h().runUntilIdle();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].code, 520001);
  EXPECT_EQ(results[0].text, "消息发送回调失败");
  EXPECT_EQ(message->messageState(), kQVMessageStateFailed);

  h().advance(29.9);
  EXPECT_TRUE(registry->getCallbackOfClientNo(clientNo));
  h().advance(0.1);
  EXPECT_FALSE(registry->getCallbackOfClientNo(clientNo));
}

// The core's stand-in for the server's answer (its time-out, its clearing at a login) fails the
// message, but the server may have taken it: the server's own answer, however late, marks it sent;
// a failure after the stand-in tells nothing new. The record waits ten minutes for that answer.
TEST_F(SendMessages, AServersLateAnswerAfterAStandInMarksTheMessageSent) {
  logIn();
  comm_->holdSendAnswers(true);
  const auto registry = QVShareData::sharedInstance();
  for (const int64_t standIn : {171137, 171141}) {
    SCOPED_TRACE(standIn);
    std::vector<SendResult> results;
    const auto message = textTo(kPeer, "晚安");
    const std::string id = send(message, results);
    const auto clientNo = static_cast<uint32_t>(std::stoul(id.substr(id.find('|') + 1)));

    facade().onMessageSendReport(QVResultDictionary(clientNo, static_cast<int32_t>(standIn)));
    facade().onMessageSendReport(QVResultDictionary(clientNo, 520001));
    h().runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, standIn);
    EXPECT_EQ(message->messageState(), kQVMessageStateFailed);

    h().advance(599);
    ASSERT_TRUE(registry->getCallbackOfClientNo(clientNo)) << "the record waits for the server's answer";
    facade().onMessageSendReport(QVResultDictionary(clientNo, 200));
    facade().onMessageSendReport(QVResultDictionary(clientNo, 200));
    h().runUntilIdle();
    ASSERT_EQ(results.size(), 2u) << "the server's answer finishes the send once";
    EXPECT_EQ(results[1].code, 200);
    EXPECT_EQ(message->messageState(), kQVMessageStateSent);
    h().advance(30);
    EXPECT_FALSE(registry->getCallbackOfClientNo(clientNo));
  }

  // Unanswered, the record goes after the ten minutes.
  std::vector<SendResult> results;
  const std::string id = send(textTo(kPeer, "早安"), results);
  const auto clientNo = static_cast<uint32_t>(std::stoul(id.substr(id.find('|') + 1)));
  facade().onMessageSendReport(QVResultDictionary(clientNo, 171137));
  h().advance(599.9);
  EXPECT_TRUE(registry->getCallbackOfClientNo(clientNo));
  h().advance(0.1);
  EXPECT_FALSE(registry->getCallbackOfClientNo(clientNo));
}

TEST_F(SendMessages, ALocationGoesOutAsJsonText) {
  logIn();
  auto body = foundation::make<QVLocationMessageBody>();
  body->initWithCoordinate({31.5, 121.25}, "家");
  std::vector<SendResult> results;
  send(messageWith(body), results);
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 5));
  EXPECT_EQ(results[0].code, 200);
  const auto kept = comm_->mailbox(kPeer);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].msgType, 5u);
}

}  // namespace

/*
 * Drives a facade over the loopback service and records what comes back. Requests go out through
 * the facade or a manager, and their completions append to vectors that the test reads after
 * pumping the queues. Incoming messages take the other way: push() and answerSync() call the
 * core's slots directly with JSON built by record() and syncAnswer(), and the listener set in
 * SetUp() collects what is handed over. Tests that answer syncs themselves call holdSync(), then
 * logIn(), then wait for a request and answer it by its client number.
 */
#include "tests/KRTiPhoneSDK/message_fixture.h"

#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/json.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/SyncMsg.pb.h"

namespace {

std::vector<std::string> textsOfMessages(const std::vector<std::shared_ptr<QVMessage>>& messages) {
  std::vector<std::string> texts;
  for (const auto& message : messages) {
    const auto* body = dynamic_cast<const QVTextMessageBody*>(message->messageBody().get());
    // The placeholder keeps each text at its message's index, also when the body is missing.
    texts.push_back(body ? body->text() : "<not text>");
  }
  return texts;
}

}  // namespace

std::vector<std::string> MessageListener::liveTexts() const { return textsOfMessages(live); }

std::vector<std::string> MessageListener::arrivalTexts() const { return textsOfMessages(arrivals); }

void MessageTest::SetUp() {
  DeviceTest::SetUp();
  listener_ = foundation::make<MessageListener>();
  // Set before any login, so that messages handed over during the login's follow-ups are heard
  // too.
  facade().setDelegate(listener_);
}

void MessageTest::holdSync() {
  service_->on(qvproto::kSyncMessageType, [this](loopback::LoopbackLink&, const MsgLiteInner& request) {
    SyncMsgInner sync;
    qvproto::decodePayload(sync, request.payload(), request.plainlen());
    // The handler only records under the lock and sends nothing back, so the request stays open
    // until answerSync() is called with its client number.
    std::lock_guard lock(syncLock_);
    syncRequests_.push_back({request.clientno(), sync.versionlist()});
  });
}

std::shared_ptr<QVLoginInfo> MessageTest::loginInfo(const std::string& account, const std::string& token) {
  auto login = foundation::make<QVLoginInfo>();
  login->setUsername(account);
  login->setAppKey(kAppId);
  login->setAppToken(token);
  return login;
}

void MessageTest::logIn() {
  std::vector<int64_t> results;
  facade().login(loginInfo(), [&results](const QVError& error) { results.push_back(error.errorCode()); });
  // A failed ASSERT leaves only logIn(), not the test that called it.
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 5));
  ASSERT_EQ(results.at(0), 200);
  settle();
}

void MessageTest::settle() {
  for (int i = 0; i < 5; ++i) {
    // The condition is never true, so each round waits its full 0.02 s. Five rounds let work that
    // one round queues be picked up by the next.
    h().pumpUntil([] { return false; }, 0.02);
    h().runUntilIdle();
  }
}

std::vector<MessageTest::SyncRequest> MessageTest::syncRequests() const {
  std::lock_guard lock(syncLock_);
  return syncRequests_;
}

bool MessageTest::waitForSyncRequests(std::size_t count) {
  // Counts from the start of the test, not from the last call: to wait for one more after two,
  // pass 3.
  return h().pumpUntil([&] { return syncRequests().size() >= count; }, 3);
}

void MessageTest::push(uint64_t version, const std::string& json) {
  qvslot::onReceiveMessage(version, json.c_str());
  h().runUntilIdle();
}

void MessageTest::answerSync(uint32_t clientNo, int32_t reason, const char* json) {
  qvslot::onSyncMessage(clientNo, reason, json);
  h().runUntilIdle();
}

std::string MessageTest::record(uint64_t version, const std::string& text, const std::string& sender,
                                const std::string& receiver, const std::string& date) {
  foundation::Value record = foundation::Value::object();
  record["version"] = version;
  record["msgContent"] = foundation::base64::encode(text);
  record["msgDateCreated"] = date;
  record["msgReceiver"] = receiver;
  record["msgSender"] = sender;
  record["msgType"] = 1;
  return foundation::json::compact(record);
}

std::string MessageTest::syncAnswer(const std::vector<std::string>& records) {
  foundation::Value answer = foundation::Value::object();
  answer["messages"] = foundation::Value::array();
  // Parsed first so that each record nests as an object, not as a quoted string. Each text must be
  // valid JSON, as record() makes it; no records give an empty array.
  for (const auto& text : records) answer["messages"].push_back(*foundation::json::parse(text));
  return foundation::json::compact(answer);
}

QVMessageManagerImplement& ManagerRequestTest::manager() { return *facade().messageManagerImp(); }

QVManagerBase::ErrorCompletion ManagerRequestTest::plain() {
  return [this](const QVError& error) { results_.push_back({error.errorCode(), error.errorDescription(), {}, {}}); };
}

QVManagerBase::OneObjectCompletion ManagerRequestTest::one() {
  return [this](const QVError& error, const std::any& object) {
    results_.push_back({error.errorCode(), error.errorDescription(), object, {}});
  };
}

QVManagerBase::TwoObjectCompletion ManagerRequestTest::two() {
  return [this](const QVError& error, const std::any& first, const std::any& second) {
    results_.push_back({error.errorCode(), error.errorDescription(), first, second});
  };
}

ManagerResult ManagerRequestTest::answer() {
  EXPECT_TRUE(h().pumpUntil([&] { return !results_.empty(); }, 5));
  // Runs on after the first completion, so that a second one for the same request arrives in time
  // to fail the size check.
  settle();
  EXPECT_EQ(results_.size(), 1u);
  // With no completion the test has already failed, and the empty result, code 0, only lets it go
  // on.
  ManagerResult result = results_.empty() ? ManagerResult{} : results_.front();
  results_.clear();
  return result;
}

std::shared_ptr<QVMessage> MessageTest::messageWith(std::shared_ptr<QVMessageBody> body, const std::string& to) {
  auto message = foundation::make<QVMessage>();
  message->initWithReceiver(to, std::move(body));
  return message;
}

std::shared_ptr<QVMessage> MessageTest::textTo(const std::string& to, const std::string& text) {
  auto body = foundation::make<QVTextMessageBody>();
  body->initWithText(text);
  return messageWith(std::move(body), to);
}

QVChatManager::SendCompletion MessageTest::into(std::vector<SendResult>& results) {
  // Holds a reference: the vector must outlive the send.
  return [&results](const QVError& error, const std::shared_ptr<QVMessage>& message) {
    results.push_back({error.errorCode(), error.errorDescription(), message});
  };
}

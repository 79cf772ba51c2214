#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDeviceDelegate.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "platform/base/object.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"

class QVMessageManagerImplement;

// What the app hears of incoming messages, in order.
class MessageListener : public foundation::Object, public QVDeviceDelegate {
 public:
  void onReceiveMessage(const std::shared_ptr<QVMessage>& message) override {
    live.push_back(message);
    arrivals.push_back(message);
  }
  void onReceiveOfflineMessage(const std::shared_ptr<QVMessage>& message) override {
    offline.push_back(message);
    arrivals.push_back(message);
  }
  void onReceiveOfflineCompletion(bool done) override {
    completions.push_back(done);
    completedAfter.push_back(arrivals.size());
  }
  void onReceiveMessageNotify(const std::shared_ptr<QVMessageDeleteNotifyMsg>& notice) override {
    notices.push_back(notice);
  }
  int64_t onGetOfflineMessage() override { return wanted; }
  void onOfflineMessageCount(uint64_t count) override { offlineCounts.push_back(count); }

  // The texts of the live messages, and of all handed over (text bodies only).
  std::vector<std::string> liveTexts() const;
  std::vector<std::string> arrivalTexts() const;

  std::vector<std::shared_ptr<QVMessage>> live;
  std::vector<std::shared_ptr<QVMessage>> offline;
  std::vector<std::shared_ptr<QVMessage>> arrivals;  // live and offline, in the order handed over
  std::vector<bool> completions;
  std::vector<std::size_t> completedAfter;  // messages handed over before each completion
  std::vector<std::shared_ptr<QVMessageDeleteNotifyMsg>> notices;
  std::vector<uint64_t> offlineCounts;
  int64_t wanted = -1;
};

// A facade logged in as kAccount over the loopback service, with a listener as its delegate.
// With holdSync() the service's sync answers are left to the test: requests are recorded and
// answered through the core's slot as the test says.
class MessageTest : public DeviceTest {
 protected:
  void SetUp() override;

  // Records sync requests instead of answering them; call before logIn().
  void holdSync();
  // Logs the facade in and lets the login's follow-ups run.
  void logIn();
  // The login information of an account of the test's app: kAccount's unless named.
  static std::shared_ptr<QVLoginInfo> loginInfo(const std::string& account = kAccount,
                                                const std::string& token = kToken);
  // Lets the core's reports arrive and the queues run.
  void settle();

  struct SyncRequest {
    uint32_t clientNo = 0;
    std::string versions;
  };
  std::vector<SyncRequest> syncRequests() const;
  // Waits until `count` sync requests were seen; false when they did not come.
  bool waitForSyncRequests(std::size_t count);
  // The core's push of a record (slot 13), run through the queues.
  void push(uint64_t version, const std::string& json);
  // The core's answer to a sync request (slot 16), run through the queues.
  void answerSync(uint32_t clientNo, int32_t reason, const char* json);

  // A message to `to` with that body, or with a text body of that text.
  static std::shared_ptr<QVMessage> messageWith(std::shared_ptr<QVMessageBody> body, const std::string& to = kPeer);
  static std::shared_ptr<QVMessage> textTo(const std::string& to, const std::string& text);

  // What one send completion received.
  struct SendResult {
    int64_t code = 0;
    std::string text;
    std::shared_ptr<QVMessage> message;
  };
  // A send completion that adds what it receives to `results`.
  static QVChatManager::SendCompletion into(std::vector<SendResult>& results);

  // A record as the core writes it: content and user data in Base64.
  static std::string record(uint64_t version, const std::string& text, const std::string& sender = kPeer,
                            const std::string& receiver = kAccount, const std::string& date = "2016-03-01 10:00:00");
  // {"messages":[...]} of the records.
  static std::string syncAnswer(const std::vector<std::string>& records);

  std::shared_ptr<MessageListener> listener_;

 private:
  mutable std::mutex syncLock_;
  std::vector<SyncRequest> syncRequests_;
};

// What one manager completion received.
struct ManagerResult {
  int64_t code = 0;
  std::string text;
  std::any first;
  std::any second;
};

// The value an answer's object holds; T{} when it holds something else or nothing.
template <class T>
T held(const std::any& value) {
  const T* inside = std::any_cast<T>(&value);
  return inside ? *inside : T{};
}

// A MessageTest whose message manager requests finish into results_: plain(), one() and two()
// make the completions, answer() waits for the next one.
class ManagerRequestTest : public MessageTest {
 protected:
  QVMessageManagerImplement& manager();
  QVManagerBase::ErrorCompletion plain();
  QVManagerBase::OneObjectCompletion one();
  QVManagerBase::TwoObjectCompletion two();
  // Waits for the next completion; it must be the only one.
  ManagerResult answer();

  std::vector<ManagerResult> results_;
};

/*
 * Fires the core's callback table from foreign threads and checks what comes out on the app's
 * side. Most tests park a completion record in QVShareData under a client number, call a table
 * entry through fromCoreThread, run the main loop with runUntilIdle and then read answers_.
 * Completions called by core events show up after the loop has run, while the message version, the
 * server address and the device detail result are in place as soon as the call returns. The last
 * test needs no device and feeds raw byte strings to the text conversion.
 */
#include "KRTiPhoneSDK/QVCallbackBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"

namespace {

using std::any;

// The core's own table, as its threads call it: every event passes the core's forwarder first.
class EventBridge : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    facade();
    // The core is read after the facade call, whose result is dropped. A null core fails the
    // set-up, and GoogleTest then skips the test body, so no test uses a null core_.
    core_ = KRTClient::core();
    ASSERT_NE(core_, nullptr);
  }

  // Keeps a pending request whose completions write "<name>:<code>:<argv...>" into answers_,
  // each noting whether it ran on the main thread.
  void expectAnswer(uint32_t clientNo, const std::string& name, bool twoObjects) {
    // The argument texts carry the record's name, so an answer that used another record's
    // arguments shows in the compared string.
    auto record = std::make_shared<QVCallBackBlock>();
    record->argv1 = name + "-argv1";
    record->argv2 = name + "-argv2";
    if (twoObjects) {
      // The name is captured by value because the completion runs long after this function has
      // returned.
      record->setTwoObjectCompletion([this, name](const QVError& error, const any& one, const any& two) {
        answer(name, error, qvValueOr<std::string>(one) + "," + qvValueOr<std::string>(two));
      });
    } else {
      record->setOneObjectCompletion([this, name](const QVError& error, const any& one) {
        answer(name, error, qvValueOr<std::string>(one));
      });
    }
    QVShareData::sharedInstance()->setCallback(record, clientNo);
  }

  // Two objects give for example "invite:200:invite-argv1,invite-argv2". The thread suffix makes
  // an exact comparison fail when a completion ran off the main thread, so tests need no separate
  // check for it.
  void answer(const std::string& name, const QVError& error, const std::string& objects) {
    answers_.push_back(name + ":" + std::to_string(error.errorCode()) + ":" + objects +
                       (foundation::isMainThread() ? "" : " (off the main thread)"));
  }

  // Runs `deliver` on a thread of its own, as the core's threads call the table.
  static void fromCoreThread(const std::function<void()>& deliver) { std::thread(deliver).join(); }

  QVCore* core_ = nullptr;
  std::vector<std::string> answers_;
};

TEST_F(EventBridge, AnswersReachTheirCompletionsOnTheMainLoopInTheCoresOrder) {
  foundation::NotificationCenter::defaultCenter().post(kQVSdkLogNotification);
  expectAnswer(11, "dismiss", false);
  expectAnswer(12, "invite", true);
  expectAnswer(13, "quit", false);
  expectAnswer(14, "role", true);
  // The numbers are answered as 12, 11, 14, 13, unlike the order 11 to 14 in which they were
  // registered, so the expected list can only come from the order of the events. The helper joins
  // its thread before returning, so an entry that waited for the main loop would hang here.
  fromCoreThread([core = core_] {
    core->m_callbacks.onInviteJoinGroup(core, 12, 200);
    core->m_callbacks.onDismissGroup(core, 11, 200);
    core->m_callbacks.onSetGroupMemberRole(core, 14, 171137);
    core->m_callbacks.onQuitGroup(core, 13, 520000);
  });
  EXPECT_TRUE(answers_.empty()) << "nothing reaches the app before its main loop runs";

  h().runUntilIdle();
  EXPECT_EQ(answers_, (std::vector<std::string>{"invite:200:invite-argv1,invite-argv2", "dismiss:200:dismiss-argv1",
                                                "role:171137:role-argv1,role-argv2", "quit:520000:quit-argv1"}));
  // An answer takes its record out of the registry, so a second event with the same number finds
  // nothing to complete.
  for (uint32_t clientNo : {11u, 12u, 13u, 14u}) {
    EXPECT_EQ(QVShareData::sharedInstance()->getCallbackOfClientNo(clientNo), nullptr);
  }
  EXPECT_TRUE(h().logs().contains("QVDeviceSDK LOG:onInviteJoinGroup clientNo=12,reason=200"));
  EXPECT_TRUE(h().logs().contains("QVDeviceSDK LOG:onSetGroupMemberRole clientNo=14,reason=171137"));
}

// Number 21 is answered before anyone has registered it and again afterwards. One entry in
// answers_ shows that the early event was not kept for the later request.
TEST_F(EventBridge, AnAnswerNobodyWaitsForIsDroppedAndLeavesLaterRequestsAlone) {
  fromCoreThread([core = core_] { core->m_callbacks.onDismissGroup(core, 21, 200); });
  h().runUntilIdle();
  EXPECT_TRUE(answers_.empty());

  expectAnswer(21, "dismiss", false);
  fromCoreThread([core = core_] { core->m_callbacks.onDismissGroup(core, 21, 200); });
  h().runUntilIdle();
  EXPECT_EQ(answers_, std::vector<std::string>{"dismiss:200:dismiss-argv1"});
}

// The record has a one-object completion, which this event does not fit. Nothing is called, yet
// the record must go, or it would stay pending for good.
TEST_F(EventBridge, AnAnswerOfAnotherShapeFinishesTheRecordWithoutACompletion) {
  expectAnswer(31, "join", false);
  fromCoreThread([core = core_] { core->m_callbacks.onReplyRequestJoinGroup(core, 31, 200); });
  h().runUntilIdle();
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(QVShareData::sharedInstance()->getCallbackOfClientNo(31), nullptr);
}

TEST_F(EventBridge, TheDataAnswerHandsOverTheDecodedObject) {
  auto record = std::make_shared<QVCallBackBlock>();
  record->setOneObjectCompletion([this](const QVError& error, const any& data) {
    answer("devices", error, qvValueOr<std::string>(data));
  });
  QVShareData::sharedInstance()->setCallback(record, 41);
  // The result carries the client number, the code and the data. It goes straight to the facade on
  // the test's own thread, so the answer is checked without running the loop.
  QVResultDictionary result(41, 200);
  result.set(kQVResultCallbackData, std::string("two devices"));
  facade().onCallbackReason_CallBackData(result);
  EXPECT_EQ(answers_, std::vector<std::string>{"devices:200:two devices"});
}

TEST_F(EventBridge, TraceLinesBecomeDebugLinesOnTheParseQueue) {
  foundation::NotificationCenter::defaultCenter().post(kQVSdkLogNotification);
  KRTClient::setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  KRTClient::setEncryptEnabled(true);
  EXPECT_FALSE(h().logs().contains("QVDeviceSDK LOG:")) << "the parse queue has not run yet";

  h().runUntilIdle();
  // Prefix and text must be on the same line, and rfind from position 0 matches at the start of
  // the line alone. Two contains checks could be met by two different lines.
  bool prefixed = false;
  for (const std::string& line : h().logs().lines()) {
    if (line.rfind("QVDeviceSDK LOG:", 0) == 0 && line.find("setEncryptEnabled enable=1") != std::string::npos) {
      prefixed = true;
    }
  }
  EXPECT_TRUE(prefixed);

  // The log is emptied first, so the search below sees nothing but this text. The byte 0xff occurs
  // in no UTF-8 sequence.
  h().logs().clear();
  qvClientCallbacks().onTraceText("bad \xff text");
  h().runUntilIdle();
  EXPECT_FALSE(h().logs().contains("bad ")) << "a line that is not UTF-8 is dropped";
}

TEST_F(EventBridge, TheLocalMessageVersionIsAnsweredOnTheCoresThread) {
  QVShareData::sharedInstance()->setVersion(4242);
  uint64_t version = 0;
  // The core reads the value as soon as the entry returns, so it has to be written during the call
  // and cannot be posted to the loop. That is why the loop is not run here.
  fromCoreThread([core = core_, &version] { core->m_callbacks.onGetMessageVersion(core, &version); });
  EXPECT_EQ(version, 4242u);
}

TEST_F(EventBridge, TheChosenAccessServerIsKeptAsHostAndPort) {
  EXPECT_EQ(facade().getLVSIP(), "127.0.0.1:8888") << "the fallback before any choice";
  // The order of the rows matters. Port 0 leaves out the colon, and the empty host brings back the
  // fallback although the row before it had set 127.0.0.3.
  const struct {
    const char* host;
    int32_t port;
    const char* kept;
  } cases[] = {
      {"127.0.0.2", 8085, "127.0.0.2:8085"},
      {"127.0.0.3", 0, "127.0.0.3"},
      {"", 8085, "127.0.0.1:8888"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    fromCoreThread([core = core_, &c] { core->m_callbacks.lvsAddressChosen(core, c.host, c.port); });
    EXPECT_EQ(facade().getLVSIP(), c.kept);
  }
}

TEST_F(EventBridge, TheDeviceDetailResultIsRecorded) {
  // Code 0 is stored as 200, the success code used elsewhere, and a failure such as 171251 is
  // stored unchanged.
  fromCoreThread([core = core_] { core->m_callbacks.deviceDetailDone(core, 5, 0); });
  EXPECT_EQ(foundation::UserDefaults::standard().integerFor("deviceInfoReport"), 200);
  fromCoreThread([core = core_] { core->m_callbacks.deviceDetailDone(core, 6, 171251); });
  EXPECT_EQ(foundation::UserDefaults::standard().integerFor("deviceInfoReport"), 171251);
}

TEST_F(EventBridge, EventsAfterTheFacadeWentAreDropped) {
  expectAnswer(51, "quit", false);
  shutDownFacade();
  qvClientCallbacks().onQuitGroup(51, 200);
  qvClientCallbacks().onLvsAddress("127.0.0.2", 1);
  // The zero checks that the two events did not even leave work for the main loop.
  EXPECT_EQ(h().runUntilIdle(), 0u);
  EXPECT_TRUE(answers_.empty());
}

}  // namespace

namespace {

TEST(CoreText, BytesThatAreNoUtf8BecomeLatin1CharactersAndTheRestStays) {
  // A byte outside a valid sequence becomes the character of the same number, so 0xff turns into
  // U+00FF. In the fourth row E4 B8 begins a three-byte character, but "A" cannot continue it, so
  // both bytes are converted singly. The literal is split there because the hex escape would
  // otherwise take the "A" as another digit.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"中文 abc", "中文 abc"},
      {"a\xff", "a\u00ff"},
      {"\xe9t\xe9 中", "\u00e9t\u00e9 中"},
      {"\xe4\xb8" "A", "\u00e4\u00b8" "A"},  // a sequence cut short
      {"\xc0\x80", "\u00c0\u0080"},          // overlong
      {"\xed\xa0\x80", "\u00ed\u00a0\u0080"},  // a surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qvbridge::coreText(c.bytes.c_str()), c.text) << c.bytes;
  }
  EXPECT_EQ(qvbridge::coreText(static_cast<const char*>(nullptr)), "");
}

}  // namespace

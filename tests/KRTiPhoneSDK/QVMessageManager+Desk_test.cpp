// The customer-service desk through the message manager, the core and the loopback service's
// desk: what each request sends, how answers finish it, and what the desk pushes.

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDeskTexts.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMcmCmdMessage.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/json.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"
#include "tests/servicecore/loopback/LoopbackDesk.h"

namespace {

// Keeps what the manager delivers, in order of arrival, so that tests can count desk messages and
// commands separately. Ordinary messages go to the inherited live list, which lets a test prove
// that a desk message did not arrive there.
class DeskListener : public MessageListener {
 public:
  void onReceiveDeskMessage(const std::shared_ptr<QVMessage>& message) override { deskMessages.push_back(message); }
  void onReceiveMcmCmdMessage(const std::shared_ptr<QVMcmCmdMessage>& command) override {
    commands.push_back(command);
  }
  std::vector<std::shared_ptr<QVMessage>> deskMessages;
  std::vector<std::shared_ptr<QVMcmCmdMessage>> commands;
};

std::string deskHeldText(const std::any& value) {
  const auto* text = std::any_cast<std::string>(&value);
  return text ? *text : "<none>";
}

// Adds a desk to the loopback service and a listener to the facade for each test. Requests travel
// from the manager through the core to desk_, which records their events; completions end up in
// results_, and pushed items in deskListener_.
class Desk : public ManagerRequestTest {
 protected:
  void SetUp() override {
    // The base setup must run first, because the desk is built from the service and comm objects
    // it provides.
    ManagerRequestTest::SetUp();
    desk_ = std::make_unique<loopback::LoopbackDesk>(*service_, *comm_);
    deskListener_ = foundation::make<DeskListener>();
    facade().setDelegate(deskListener_);
  }
  void TearDown() override {
    // The base is torn down while the desk still exists; the desk goes last.
    ManagerRequestTest::TearDown();
    desk_.reset();
  }

  // Turns a message completion into the common result record, with the message in the first value,
  // so that answer() serves these sends as well. It captures the fixture, so it must not run after
  // the test has ended.
  QVDeskManager::DeskSendCompletion sent() {
    return [this](const QVError& error, const std::shared_ptr<QVMessage>& message) {
      results_.push_back({error.errorCode(), error.errorDescription(), message, {}});
    };
  }

  std::unique_ptr<loopback::LoopbackDesk> desk_;
  std::shared_ptr<DeskListener> deskListener_;
};

// The texts are compared byte for byte, so spacing, key order and separators are part of what is
// pinned, not just the values.
TEST(DeskTexts, TemplatesKeepTheirBytesAndUserTextCannotBreakThem) {
  EXPECT_EQ(qvdesk::queueTypeOptions(2), R"({"queueType":2})");
  // 4294967298 is 2^32 + 2, so keeping the low 32 bits leaves 2.
  EXPECT_EQ(qvdesk::queueTypeOptions(4294967298), R"({"queueType":2})") << "the low 32 bits";
  EXPECT_EQ(qvdesk::agentIdOptions("a1"), R"({"agentId":"a1"})");
  EXPECT_EQ(qvdesk::transferOptions("a2", 3), R"({"transAgentId":"a2","queueType":3})");
  EXPECT_EQ(qvdesk::forceTransferOptions("a1", "a2"), R"({"agentId":"a1","transAgentId":"a2"})");
  // A missing phone is written as the literal text (null). The raw string needs the x delimiter
  // because the expected text itself contains a closing parenthesis followed by a quote.
  EXPECT_EQ(qvdesk::phoneOptions(std::nullopt), R"x({"userPhone":"(null)"})x");
  EXPECT_EQ(qvdesk::phoneOptions("138"), R"({"userPhone":"138"})");
  EXPECT_EQ(qvdesk::reservationData("vip", "张三"), R"({"keyType":"vip";"reservedKey":"张三"})");
  EXPECT_EQ(qvdesk::managerOptions("a1", 3), R"({"agentId":"a1", "CCSType":3})");
  EXPECT_EQ(qvdesk::channelOptions("a1", "im"), R"({"agentId":"a1","chanType":"im"})");

  // The value tries to close its own string and add a second agentId. Parsing must give one key
  // that holds the whole text unchanged, which shows that the quotes were escaped.
  const auto hostile = foundation::json::parse(qvdesk::agentIdOptions(R"(x","agentId":"boss)"));
  ASSERT_TRUE(hostile);
  EXPECT_EQ(hostile->size(), 1u);
  EXPECT_EQ(foundation::textOf(foundation::get(*hostile, "agentId")), R"(x","agentId":"boss)");

  // The caller's extra options are merged in, but the explicit arguments win: agentId "old" gives
  // way to "a1", while maxImUser, which has no argument of its own, survives.
  const auto login = foundation::json::parse(
      qvdesk::agentLoginOptions("a1", 3, "q7", foundation::Value{{"agentId", "old"}, {"maxImUser", 5}}));
  ASSERT_TRUE(login);
  EXPECT_EQ(foundation::textOf(foundation::get(*login, "agentId")), "a1");
  EXPECT_EQ(foundation::intValue(foundation::get(*login, "maxImUser")), 5);
  EXPECT_EQ(foundation::intValue(foundation::get(*login, "serviceCap")), 3);
  EXPECT_EQ(foundation::textOf(foundation::get(*login, "queueType")), "q7");
}

TEST_F(Desk, EachRequestSendsItsEventAndItsAnswerReachesTheRightCompletion) {
  logIn();
  // The agent's own events need the agent id of a login first.
  manager().agentLoginWithAgentId("a1", 3, "q7", nullptr, plain());
  EXPECT_EQ(answer().code, 200);
  // The cases run in order on a single login. The agent requests after "logout" still succeed, so
  // logging out does not take away the agent id they need. A null sentCheck means that only the
  // event number is compared.
  const struct {
    const char* name;
    std::function<void()> call;
    uint32_t event;
    std::function<void(const MCMDataInner&)> sentCheck;
    std::string answeredUser;  // "" for completions without an account
  } cases[] = {
      {"start consultation", [&] { manager().startConsultationWithOSAccount("desk", 2, one()); }, 1,
       [](const MCMDataInner& r) {
         // The account given to the call goes out as the desk account and also comes back in the
         // completion.
         EXPECT_EQ(r.osunityaccount(), "desk");
         EXPECT_EQ(r.queuetype(), 2u);
       },
       "desk"},
      {"finish consultation", [&] { manager().finishConsultation(plain()); }, 2, nullptr, ""},
      {"logout", [&] { manager().agentLogoutWithQueueType(4, plain()); }, 49,
       [](const MCMDataInner& r) {
         EXPECT_EQ(r.queuetype(), 4u);
         // The logout call is given only a queue type; the agent id is the one remembered from the
         // login above.
         EXPECT_EQ(r.agentid(), "a1");
       },
       ""},
      {"ready", [&] { manager().agentReady(plain()); }, 65, nullptr, ""},
      {"not ready", [&] { manager().agentNotReady(plain()); }, 66, nullptr, ""},
      {"start serving", [&] { manager().agentStartWithUser("u1", "custom", one()); }, 67,
       [](const MCMDataInner& r) {
         EXPECT_EQ(r.useraccount(), "u1");
         EXPECT_EQ(r.krtcustomdata(), "custom");
       },
       "u1"},
      {"stop serving", [&] { manager().agentStopWithUser("u1", one()); }, 68, nullptr, "u1"},
      {"reject", [&] { manager().agentRejectWithUser("u1", one()); }, 81,
       [](const MCMDataInner& r) { EXPECT_FALSE(r.has_useraccount()); }, "u1"},
      {"serve on a channel", [&] { manager().agentStartWithUserWithAgentId("u1", "a1", "im", one()); }, 114,
       [](const MCMDataInner& r) { EXPECT_EQ(r.chantype(), "im"); }, "u1"},
      {"transfer", [&] { manager().agentTransferUser("u1", "a2", 5, one()); }, 55,
       [](const MCMDataInner& r) {
         // Target agent and queue travel in separate fields, so swapped arguments would show here.
         EXPECT_EQ(r.transagentid(), "a2");
         EXPECT_EQ(r.queuetype(), 5u);
       },
       "u1"},
      {"transfer to a queue", [&] { manager().agentTransferQueueType(6, "u1", one()); }, 69,
       [](const MCMDataInner& r) { EXPECT_EQ(r.queuetype(), 6u); }, "u1"},
      {"force transfer", [&] { manager().agentForceTransferUser("u1", "a3", "a4", one()); }, 92,
       [](const MCMDataInner& r) { EXPECT_EQ(r.transagentid(), "a4"); }, "u1"},
      {"force end", [&] { manager().agentForceEndServerWithUser("u1", "a3", one()); }, 118,
       [](const MCMDataInner& r) { EXPECT_EQ(r.agentid(), "a3"); }, "u1"},
      {"start conference", [&] { manager().agentStartConfWithUser("u1", "a3", one()); }, 70, nullptr, "u1"},
      {"join conference", [&] { manager().agentJoinConfWithUser("u1", one()); }, 123, nullptr, "u1"},
      {"force join conference", [&] { manager().agentForceJoinConfWithUser("u1", one()); }, 87, nullptr, "u1"},
      {"leave conference", [&] { manager().agentExitConfWithUser("u1", one()); }, 75, nullptr, "u1"},
      {"session timer", [&] { manager().agentStartSessionTimerWithUser("u1", one()); }, 105, nullptr, "u1"},
      {"call service without phone", [&] { manager().agentEnterCallServiceWithUser("u1", std::nullopt, one()); }, 57,
       [](const MCMDataInner& r) { EXPECT_EQ(r.userphone(), "(null)"); }, "u1"},
      {"reserve", [&] { manager().agentReservedForUserService("u1", "vip", "k1", one()); }, 100,
       [](const MCMDataInner& r) { EXPECT_EQ(r.krtcustomdata(), R"({"keyType":"vip";"reservedKey":"k1"})"); }, "u1"},
      {"cancel reservation", [&] { manager().agentCancelReservedForUserService("", "vip", "k1", one()); }, 102,
       nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counting before the call lets the check below demand exactly one new event, so a request
    // sent twice or not at all fails.
    const std::size_t before = desk_->events().size();
    c.call();
    const auto result = answer();
    EXPECT_EQ(result.code, 200);
    const auto events = desk_->events();
    // Has to stop the test on failure, since the next line reads the last event.
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().event(), c.event);
    if (c.sentCheck) c.sentCheck(events.back());
    if (!c.answeredUser.empty()) {
      EXPECT_EQ(deskHeldText(result.first), c.answeredUser);
    }
  }

  // The queue query's counts, the agent query's data, the generic request's number.
  desk_->setQueueCounts(5, 2);
  manager().agentQueryQueue(1, two());
  auto result = answer();
  // Both counts arrive as int64_t, and any_cast needs that exact type; a completion that stored an
  // int would throw here.
  EXPECT_EQ(std::any_cast<int64_t>(result.first), 5);
  EXPECT_EQ(std::any_cast<int64_t>(result.second), 2);
  manager().agentQueryAgentInfo("a1", one());
  result = answer();
  EXPECT_EQ(result.code, 200);
  // Checked through a pointer first, so that a wrong type ends the test before the cast by value
  // can throw.
  ASSERT_TRUE(std::any_cast<foundation::Value>(&result.first));
  EXPECT_TRUE(std::any_cast<foundation::Value>(result.first).is_object());
  int64_t number = 0;
  // This completion has a signature of its own, so the lambda puts a record into results_ by hand;
  // without it, answer() would have nothing to return. The number is captured by reference and is
  // read only after the answer has arrived.
  manager().agentManagerWithType(77, "a1", "u1", 2, "{}", [&](const QVError& error, int64_t given) {
    results_.push_back({error.errorCode(), {}, {}, {}});
    number = given;
  });
  EXPECT_EQ(answer().code, 200);
  // The number handed back is the request type that was passed in, 77.
  EXPECT_EQ(number, 77);
}

TEST_F(Desk, RefusalsComeHalfASecondLater) {
  // Made before any login, so the login check answers; the completion still names the user it was
  // called for.
  manager().agentStopWithUser("u1", one());
  h().advance(0.5);
  auto result = answer();
  EXPECT_EQ(result.code, 170003);
  EXPECT_EQ(result.text, "未登录到云平台");
  EXPECT_EQ(deskHeldText(result.first), "u1");

  logIn();
  // Where several arguments are empty, the text shows which is checked first: a transfer with
  // neither user nor agent reports the account. A null text leaves the description unchecked.
  const struct {
    const char* name;
    std::function<void()> call;
    int64_t code;
    const char* text;
  } cases[] = {
      {"ready before an agent login", [&] { manager().agentReady(plain()); }, 171130, nullptr},
      {"transfer without user or agent", [&] { manager().agentTransferUser("", "", 1, one()); }, 170002, "账号为空"},
      {"force transfer without target", [&] { manager().agentForceTransferUser("u1", "a1", "", one()); }, 170002,
       "坐席号为空"},
      {"consultation without desk", [&] { manager().startConsultationWithOSAccount("", 1, one()); }, 170002,
       "服务号为空"},
      {"reservation without keyword", [&] { manager().agentReservedForUserService("", "vip", "", one()); }, 170002,
       "关键字内容为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    // Running everything that is ready without moving the clock, then 0.499 seconds, proves that
    // the refusal is neither immediate nor early; the last 0.001 brings the total to exactly 0.5.
    h().runUntilIdle();
    h().advance(0.499);
    EXPECT_TRUE(results_.empty());
    h().advance(0.001);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0].code, c.code);
    if (c.text) {
      EXPECT_EQ(results_[0].text, c.text);
    }
    // The loop reads results_ directly, so it must empty the list itself or the next case would
    // find an old entry.
    results_.clear();
  }
  // Covers every refusal above, including the one made before the login.
  EXPECT_TRUE(desk_->events().empty());
}

TEST_F(Desk, DeskMessagesEndSentOrFailedByTheAnswer) {
  logIn();
  const auto message = textTo("desk", "hello desk");
  // The id is returned by the call itself, before any answer, and its part in front of the bar is
  // the link id of the sending account.
  const std::string id = manager().sendToDeskMessage(message, {}, sent());
  EXPECT_EQ(id.substr(0, id.find('|')), comm_->linkIdOf(kAccount));
  auto result = answer();
  EXPECT_EQ(result.code, 200);
  // The state is changed on the caller's own message object, so the pointer kept here sees it.
  EXPECT_EQ(message->messageState(), kQVMessageStateSent);
  ASSERT_EQ(desk_->events().size(), 1u);
  // A message to the desk goes out as event 3, and one to a user, further down, as event 53.
  EXPECT_EQ(desk_->events()[0].event(), 3u);
  EXPECT_EQ(desk_->events()[0].osunityaccount(), "desk");
  EXPECT_EQ(desk_->events()[0].msgdata(0).msgcontent(), "hello desk");

  // From here on the desk answers messages with this code, so the send reaches it and fails only
  // through its answer.
  desk_->answerMessagesWith(580010);
  const auto refused = textTo("u1", "hello user");
  manager().sendToUserMessage(refused, {}, sent());
  result = answer();
  EXPECT_EQ(result.code, 580010);
  EXPECT_EQ(result.text, "消息发送回调失败");
  EXPECT_EQ(refused->messageState(), kQVMessageStateFailed);
  EXPECT_EQ(desk_->events().back().event(), 53u);

  // The core refuses an empty text: its code and the sequence number 0.
  const auto empty = textTo("desk", "");
  // Nothing waits for the desk here: the failure is reported after the same half second as other
  // refusals, and the text joins code and sequence number as 171130|0.
  manager().sendToDeskMessage(empty, {}, sent());
  h().advance(0.5);
  result = answer();
  EXPECT_EQ(result.code, 171130);
  EXPECT_EQ(result.text, "发送消息失败,171130|0");
  EXPECT_EQ(empty->messageState(), kQVMessageStateFailed);

  // 65 characters, one more than the receiver limit of 64 that the error text names.
  const auto tooLong = textTo(std::string(65, 'd'), "hi");
  manager().sendToDeskMessage(tooLong, {}, sent());
  h().advance(0.5);
  EXPECT_EQ(answer().text, "接收者账号长度超过64位");
}

TEST_F(Desk, PushedMessagesAndCommandsReachTheDelegate) {
  logIn();
  // A picture sent by an agent on behalf of the desk, so the sender and desk accounts differ and
  // the checks can tell which one is used.
  MCMDataInner picture;
  picture.set_event(3);
  picture.set_version(1);
  picture.set_msgdatecreated("1450000000000");
  picture.set_useraccount("desk-agent");
  picture.set_osunityaccount("desk");
  MSGDataInner* entry = picture.add_msgdata();
  entry->set_msgtype(4);
  entry->set_msgfileurl("/files/p.jpg_thum");
  entry->set_msgfilename("p.jpg");
  ASSERT_TRUE(desk_->push(kAccount, picture));
  // Copied from the picture with only the type changed, so the type alone can explain why it is
  // dropped.
  MCMDataInner unknown = picture;
  unknown.mutable_msgdata(0)->set_msgtype(8);
  ASSERT_TRUE(desk_->push(kAccount, unknown));

  MCMDataInner command;
  command.set_event(20);
  command.set_osunityaccount("desk");
  command.set_useraccount("u1");
  command.set_nickname("Agent Li");
  command.set_msgjsondata(R"({"k":1})");
  command.mutable_agentstateopt()->set_optresult(0);
  command.mutable_agentstateopt()->set_optuserdata("state data");
  ASSERT_TRUE(desk_->push(kAccount, command));
  // The command was pushed last, after both messages. Waiting for it and then settling gives the
  // unknown type time to appear, so the count of one below means something.
  ASSERT_TRUE(h().pumpUntil([&] { return !deskListener_->commands.empty(); }, 5));
  settle();

  ASSERT_EQ(deskListener_->deskMessages.size(), 1u) << "a type without a body is dropped";
  const auto& message = deskListener_->deskMessages[0];
  // The creation time, kept as text, serves as the message id.
  EXPECT_EQ(message->messageId(), "1450000000000");
  EXPECT_EQ(message->from(), "desk-agent");
  // The session belongs to the sender, not to the desk account.
  EXPECT_EQ(message->sessionId(), "desk-agent");
  EXPECT_EQ(message->messageState(), kQVMessageStateReceived);
  const auto* image = dynamic_cast<const QVImageMessageBody*>(message->messageBody().get());
  ASSERT_TRUE(image);
  // The pushed path has no host; the service address is put in front. The full picture has the
  // same path without the _thum ending.
  EXPECT_EQ(image->thumbnailRemotePath(), "http://" + facade().getLVSIP() + "/files/p.jpg_thum");
  EXPECT_EQ(image->remotePath(), "http://" + facade().getLVSIP() + "/files/p.jpg");

  ASSERT_EQ(deskListener_->commands.size(), 1u);
  const auto& notice = *deskListener_->commands[0];
  EXPECT_EQ(notice.cmdEvent(), 20);
  EXPECT_EQ(notice.osAccount(), "desk");
  EXPECT_EQ(notice.userAccount(), "u1");
  EXPECT_EQ(notice.nickName(), "Agent Li");
  EXPECT_EQ(notice.msgJsonData(), R"({"k":1})");
  // The desk account is available through osAccount() but is left out of the dictionary, while the
  // event number and the nested agent state stay in.
  EXPECT_FALSE(notice.dataDic().contains("osUnityAccount"));
  EXPECT_EQ(foundation::intValue(foundation::get(notice.dataDic(), "event")), 20);
  EXPECT_EQ(foundation::textOf(foundation::get(foundation::get(notice.dataDic(), "agentStateOpt"), "optUserData")),
            "state data");

  // An empty command text is nothing; a chat record addressed by a desk event goes to the desk.
  qvslot::onReceiveMcmCmdMessage(21, "");
  settle();
  EXPECT_EQ(deskListener_->commands.size(), 1u);
  foundation::Value record = *foundation::json::parse(MessageTest::record(1, "from the desk"));
  // Only this field marks the ordinary chat record as a desk message; 53 is the event used above
  // for messages to a user.
  record["mcmEvent"] = 53;
  push(1, foundation::json::compact(record));
  settle();
  // The picture from before plus this record; the live list checked next must stay empty, so the
  // record is delivered once and not to both callbacks.
  ASSERT_EQ(deskListener_->deskMessages.size(), 2u);
  EXPECT_TRUE(deskListener_->live.empty());
}

}  // namespace

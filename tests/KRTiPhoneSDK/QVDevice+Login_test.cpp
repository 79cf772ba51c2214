/*
 * Runs the facade's login and logout against a loopback service and checks completions, delegate
 * reports and the stored message versions. A test shapes the service's answer with
 * fillLoginAnswers, sends a login with logIn, which waits for the completion, and then uses
 * awaitFollowUps or settle for the reports that the parse queue sends later. ConnectListener
 * records what the delegate hears. Answers come from other threads and are awaited with pumpUntil,
 * while refusals and time-outs hang on the virtual clock, which advance moves. The version tests
 * also rely on state in QVShareData and QVMsgVersionDBManager, which outlives a single login and
 * has to be set anew for each case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/media/audio_session.h"
#include "platform/ui/alert_view.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"

namespace {

// What the facade tells the app about the connection and the offline messages.
class ConnectListener : public foundation::Object, public QVDeviceDelegate {
 public:
  void onConnected(const QVError& error) override { connected.push_back(error.errorCode()); }
  // A missing error is recorded as code 0 with an empty text, so a connecting report compares as
  // {kQVConnectStateConnecting, 0, ""}.
  void onConnectState(int64_t state, const std::optional<QVError>& failed) override {
    states.push_back({state, failed ? failed->errorCode() : 0, failed ? failed->errorDescription() : ""});
  }
  void onServicePersonVersion(uint64_t version) override { personVersions.push_back(version); }
  void onSoftVersion(const std::string& version, int64_t mode, const std::string& desc) override {
    softVersions.push_back(version + "/" + std::to_string(mode) + "/" + desc);
  }
  // Parse queue.
  void onOfflineMessageCount(uint64_t count) override {
    std::lock_guard lock(lock_);
    offlineCounts.push_back(count);
  }
  int64_t onGetOfflineMessage() override { return wanted; }

  // Returns a copy taken under the lock, because the parse queue may append while the test is
  // reading.
  std::vector<uint64_t> offline() {
    std::lock_guard lock(lock_);
    return offlineCounts;
  }

  struct State {
    int64_t state;
    int64_t code;
    std::string text;
    // Member-wise equality lets whole lists of states be compared in one expectation.
    bool operator==(const State&) const = default;
  };
  std::vector<int64_t> connected;
  std::vector<State> states;
  std::vector<uint64_t> personVersions;
  std::vector<std::string> softVersions;
  // The answer to the question how many offline messages the app wants: -1 takes all, 0 none, and
  // 5 the newest five. It has no lock, so tests set it before they log in.
  int64_t wanted = -1;

 private:
  std::mutex lock_;
  std::vector<uint64_t> offlineCounts;
};

class Login : public DeviceTest {
 protected:
  // App key and account joined by "#". It fits logins made with the default account of info() and
  // has to change along with either part.
  static constexpr char kVersionKey[] = "loopback-app#alice";

  void SetUp() override {
    DeviceTest::SetUp();
    listener_ = foundation::make<ConnectListener>();
    // Set before any login, so that the connecting report of the first one is already recorded.
    facade().setDelegate(listener_);
  }

  // The defaults are credentials that the service accepts. Tests of refusals replace single fields
  // afterwards.
  static std::shared_ptr<QVLoginInfo> info(const std::string& account = kAccount) {
    auto login = foundation::make<QVLoginInfo>();
    login->setUsername(account);
    login->setAppKey(kAppId);
    login->setAppToken(kToken);
    return login;
  }

  // Logs in and waits for the completion's result.
  std::vector<QVError> logIn(const std::shared_ptr<QVLoginInfo>& login) {
    // The completion shares ownership of the list, so one that comes after the wait has timed out
    // still writes to live memory. On a time-out the returned list is empty, and the callers'
    // at(0) then throws instead of reading past the end.
    auto results = std::make_shared<std::vector<QVError>>();
    facade().login(login, [results](const QVError& error) { results->push_back(error); });
    EXPECT_TRUE(h().pumpUntil([&] { return !results->empty(); }, 5));
    return *results;
  }

  // Waits until the parse queue has handled a login answer: its follow-ups reach the main
  // thread after the completion, the person version among the last (`wanted` true for each of
  // them). Then lets late reports arrive.
  void awaitFollowUps(const std::function<bool()>& wanted) {
    EXPECT_TRUE(h().pumpUntil(wanted, 20)) << "the login answer's follow-ups did not come";
    settle();
  }

  // Lets the connect report's follow-ups and late reports arrive.
  void settle() {
    // The condition is never true, so each round pumps for its full 0.05 s, about a quarter of a
    // second in all. Several rounds are needed because a report from another thread may queue
    // further work on the main loop.
    for (int i = 0; i < 5; ++i) {
      h().pumpUntil([] { return false; }, 0.05);
      h().runUntilIdle();
    }
  }

  std::shared_ptr<ConnectListener> listener_;
};

TEST_F(Login, ChecksRefuseHalfASecondLaterBeforeAnythingIsSent) {
  // One character beyond the limit. The test of accepted names uses exactly 64.
  const std::string sixtyFive(65, 'a');
  // Each row breaks one rule and leaves the other fields valid. Type 4 takes a token in MD5 form,
  // so the ordinary token is refused with the same code as a blank field.
  const struct {
    const char* name;
    uint64_t authType;
    std::string username;
    std::string token;
    int64_t code;
    const char* text;
  } cases[] = {
      {"type 2", 2, "alice", kToken, 170012, "不支持该登陆类型，具体参考LoginAuthType"},
      {"type 4 without MD5 token", 4, "alice", kToken, 170002, "请检查参数"},
      {"blank token", 1, "alice", "", 170002, "请检查参数"},
      {"blank name", 1, "", kToken, 170002, "请检查参数"},
      {"group-like name", 1, "g100", kToken, 170012, "用户名不支持关键字‘g’"},
      {"65 characters", 1, sixtyFive, kToken, 170012, "用户名长度不能超过64位"},
      {"blank inside", 1, "al ice", kToken, 170012, "请输入邮箱格式或英文和数字"},
      {"not ASCII", 1, "爱丽丝", kToken, 170012, "请输入邮箱格式或英文和数字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto login = info(c.username);
    login->setAuthType(c.authType);
    login->setAppToken(c.token);
    std::vector<QVError> results;
    facade().login(login, [&results](const QVError& error) { results.push_back(error); });
    // Running the loop without moving the clock shows that the refusal waits for a timer and is
    // not merely queued. The steps 0.499 and 0.001 then pin it to half a second.
    h().runUntilIdle();
    h().advance(0.499);
    EXPECT_TRUE(results.empty());
    h().advance(0.001);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].errorCode(), c.code);
    EXPECT_EQ(results[0].errorDescription(), c.text);
  }
  // Checked after all the rows: the refusals are made locally, so the service saw no login and the
  // facade took over no user name.
  EXPECT_TRUE(comm_->logins().empty());
  EXPECT_EQ(facade().username(), "");
}

TEST_F(Login, WithWarningsOnTheMicrophoneIsAskedForAndARefusalSaysWhereToAllowIt) {
  const struct {
    const char* name;
    bool warn;
    bool userGrants;
    int questions;
    bool alert;
  } cases[] = {
      {"warnings off", false, false, 0, false},
      {"granted", true, true, 1, false},
      {"refused", true, false, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The alerts and the audio session are shared by the whole process, so each case starts by
    // setting them afresh.
    ui::AlertView::resetForTest();
    media::AudioSession::shared().setRecordPermissionForTest(c.userGrants);
    QVShareData::sharedInstance()->setIsDisplayAuthWarn(c.warn);
    const auto results = logIn(info());
    ASSERT_EQ(results.size(), 1u);
    // The microphone question does not decide the login: even a refusal ends with 200 and merely
    // adds the alert.
    EXPECT_EQ(results[0].errorCode(), 200) << "the login goes on";
    h().runUntilIdle();
    EXPECT_EQ(media::AudioSession::shared().recordPermissionRequestsForTest(), c.questions);
    const auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
    if (c.alert) {
      EXPECT_EQ(alerts[0]->title(), "无法使用麦克风");
      EXPECT_EQ(alerts[0]->message(), "请在“设置-隐私-麦克风”选项中允许【Velqo】访问你的麦克风");
      EXPECT_EQ(alerts[0]->buttonTitle(0), "确定");
    }
  }
  // Puts the shared settings back, since later tests in the same process would otherwise be asked
  // for the microphone too.
  QVShareData::sharedInstance()->setIsDisplayAuthWarn(false);
  media::AudioSession::shared().setRecordPermissionForTest(true);
}

TEST_F(Login, NamesThatPassTheChecksReachTheService) {
  // The longest allowed name, one with a dot, an underscore and a hyphen, and one in mail form.
  for (const std::string& name : {std::string(64, 'a'), std::string("a.b_c-9"), std::string("x+y@mail.example.com")}) {
    SCOPED_TRACE(name);
    const auto before = comm_->logins().size();
    const auto results = logIn(info(name));
    ASSERT_EQ(results.size(), 1u);
    // The service refuses these unknown accounts, so the login still fails. A code other than
    // 170012 together with a grown login count shows that the name passed the local checks and was
    // sent.
    EXPECT_NE(results[0].errorCode(), 170012);
    EXPECT_NE(results[0].errorCode(), 200) << "the service does not know the account";
    EXPECT_GT(comm_->logins().size(), before);
  }
}

TEST_F(Login, TheFirstReportCompletesTheLoginAndItsFollowUpsReachTheDelegate) {
  comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) {
    answer.set_pversion(7);
    answer.set_softversion("5.3.0");
    answer.set_updatemode(2);
    answer.set_updatedesc("新版本");
  });
  auto login = info();
  // A value that the login has to overwrite: it changes the caller's own object, whose mode is 1
  // afterwards.
  login->setMode(9);
  const auto results = logIn(login);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].errorCode(), 200);
  EXPECT_EQ(login->mode(), 1u);
  // The account, the sender name and the version keys are already set when the completion has run,
  // so they are checked without a further wait. The link id and the version reports are read after
  // awaitFollowUps.
  EXPECT_TRUE(facade().isRegisted());
  EXPECT_EQ(facade().username(), kAccount);
  EXPECT_EQ(facade().messageManagerImp()->senderName(), kAccount);
  EXPECT_EQ(facade().versionKey(), kVersionKey);
  EXPECT_EQ(QVMsgVersionDBManager::sharedInstance()->versionKey(), kVersionKey);
  EXPECT_EQ(QVShareData::sharedInstance()->curMsgVerKey(), std::string(kVersionKey) + "_curversion");
  awaitFollowUps([&] { return !listener_->personVersions.empty() && !listener_->softVersions.empty(); });
  // The core reports connecting while the login runs: that goes to the delegate, and the
  // result to the completion only.
  EXPECT_EQ(listener_->connected, std::vector<int64_t>{100});
  EXPECT_EQ(listener_->states, (std::vector<ConnectListener::State>{{kQVConnectStateConnecting, 0, ""}}));
  EXPECT_EQ(facade().linkerid(), comm_->linkIdOf(kAccount));
  EXPECT_EQ(listener_->personVersions, std::vector<uint64_t>{7});
  // The listener joins version, update mode and description with slashes.
  EXPECT_EQ(listener_->softVersions, std::vector<std::string>{"5.3.0/2/新版本"});
}

TEST_F(Login, AKickOffReachesTheDelegateAsAFailedState) {
  ASSERT_EQ(logIn(info()).at(0).errorCode(), 200);
  // Lets the login's own reports arrive first. The connecting report then sits at index 0, and the
  // kick-off is the entry at index 1.
  settle();
  ASSERT_TRUE(comm_->kickOff(kAccount, "账号已在其他设备登录"));
  ASSERT_TRUE(h().pumpUntil([&] { return listener_->connected.size() > 1; }, 5));
  EXPECT_EQ(listener_->connected.at(1), 175004);
  EXPECT_EQ(listener_->states.at(1),
            (ConnectListener::State{kQVConnectStateFailed, 175004, "账号已在其他设备登录"}));
  EXPECT_FALSE(facade().isRegisted());
}

TEST_F(Login, AKickedOffAnswerCompletesTheLoginAndSkipsTheFollowUps) {
  // The versions are filled in although the login is refused. Without them the empty lists below
  // would prove nothing about skipped follow-ups.
  comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) {
    answer.set_authstate(1);
    answer.set_kickofftext("被踢下线");
    answer.set_pversion(7);
    answer.set_softversion("5.3.0");
  });
  const auto results = logIn(info());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].errorCode(), 175004);
  EXPECT_EQ(results[0].errorDescription(), "被踢下线");
  // The lists checked below are expected to stay empty, so there is no event to wait for, and late
  // reports get time to arrive instead.
  settle();
  EXPECT_FALSE(facade().isRegisted());
  EXPECT_TRUE(listener_->personVersions.empty());
  EXPECT_TRUE(listener_->softVersions.empty());
  EXPECT_EQ(facade().linkerid(), "");
}

// The core takes a second login unless the first is still pending in it (171143). Each
// completion is called once: a refused second one with the refusal (the first then hears its
// own answer); a taken second one replaces the first, whose caller hears 171141, and hears the
// answer itself.
TEST_F(Login, ASecondLoginEndsTheFirstWithOneResultEach) {
  std::vector<int64_t> first;
  std::vector<int64_t> second;
  facade().login(info(), [&first](const QVError& error) { first.push_back(error.errorCode()); });
  facade().login(info(), [&second](const QVError& error) { second.push_back(error.errorCode()); });
  bool done = h().pumpUntil([&] { return !second.empty(); }, 2);
  // The second result may depend on a timer of the virtual clock, which pumping does not move. The
  // clock therefore goes on in half-second steps, up to 2 s, until the result is there.
  for (int i = 0; i < 4 && !done; ++i) {
    h().advance(0.5);
    done = h().pumpUntil([&] { return !second.empty(); }, 0.5);
  }
  ASSERT_TRUE(done);
  ASSERT_TRUE(h().pumpUntil([&] { return !first.empty(); }, 5));
  // Gives a wrong second call of either completion time to show up before the lists are compared.
  settle();
  ASSERT_EQ(second.size(), 1u);
  // Which case applies depends on whether the first login was still pending in the core when the
  // second came. Both are valid, but the two results have to match each other, and the account
  // ends up logged in either way.
  if (second[0] == 171143) {
    EXPECT_EQ(first, std::vector<int64_t>{200});
  } else {
    EXPECT_EQ(second[0], 200);
    EXPECT_EQ(first, std::vector<int64_t>{171141});
  }
  EXPECT_TRUE(facade().isRegisted());
}

// While the login's answer is awaited, the core reports on other requests: its own relogin, which
// a login replaced (171141), or one that failed. None of them is the login's result: the replaced
// one is no state of the connection at all, the failure reaches the delegate, and the login's
// completion waits for its own answer.
TEST_F(Login, OnlyTheLoginsOwnReportCompletesIt) {
  // Holding the answer back keeps the login pending while the foreign reports are fed in.
  comm_->holdLoginAnswers(true);
  std::vector<int64_t> results;
  facade().login(info(), [&results](const QVError& error) { results.push_back(error.errorCode()); });
  ASSERT_TRUE(h().pumpUntil([&] { return comm_->logins().size() == 1; }, 5));
  // It must differ from the number of the pending login, or the reports would count as that
  // login's result.
  constexpr uint32_t kRelogin = 4000000;
  qvslot::onConnect(kRelogin, 171141, "");
  qvslot::onConnect(kRelogin + 1, 520005, "");
  settle();
  EXPECT_TRUE(results.empty());
  std::size_t failures = 0;
  for (const auto& state : listener_->states) {
    EXPECT_NE(state.code, 171141);
    // Adds 1 for a failed state with this code and 0 for others, such as the connecting report, so
    // the failure must have been told exactly once.
    failures += state.state == kQVConnectStateFailed && state.code == 520005;
  }
  EXPECT_EQ(failures, 1u);
  // Now the login's own answer comes through. The single 200 shows that neither foreign report had
  // used up the completion.
  comm_->holdLoginAnswers(false);
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 5));
  EXPECT_EQ(results, std::vector<int64_t>{200});
  EXPECT_TRUE(facade().isRegisted());
}

// The login answer's message versions against the local one: where the delivery resumes, what
// the delegate is told and which versions are marked to be fetched.
TEST_F(Login, OfflineVersionsFollowTheServersHistoryAndTheDelegatesWish) {
  // Sync requests stay unanswered, so the marked versions stay to be seen.
  service_->on(qvproto::kSyncMessageType, [](loopback::LoopbackLink&, const MsgLiteInner&) {});
  // Beyond 2^53 a double cannot hold every integer, so versions that passed through one would
  // merge with their neighbours. The three versions up to this value have to stay distinct.
  const uint64_t big = (uint64_t{1} << 62) + 1000;
  // The gap from 7 to 2^40 holds about a million million versions, far too many to visit one by
  // one.
  const uint64_t far = uint64_t{1} << 40;
  // Delivery resumes from the higher of local version and history. In the first row 0 is raised to
  // 100, the delegate is told 120 - 100 = 20, and the five wanted are the newest, 116 to 120.
  // Wanting none moves the local version straight to 120 and starts no history phase. A server
  // below the local version pulls it back, from 150 to 120, with nothing to fetch.
  const struct {
    const char* name;
    uint64_t server, history, local;
    int64_t wanted;
    uint64_t localAfter;
    uint64_t told;
    std::vector<uint64_t> marked;
    bool history_phase;
  } cases[] = {
      {"newest five after history", 120, 100, 0, 5, 100, 20, {116, 117, 118, 119, 120}, true},
      {"none wanted", 120, 100, 0, 0, 120, 20, {}, false},
      {"ten of a hundred", 200, 0, 100, 10, 100, 100, {191, 192, 193, 194, 195, 196, 197, 198, 199, 200}, true},
      {"history raises a fresh start", 153, 150, 0, -1, 150, 3, {151, 152, 153}, true},
      {"server below local", 120, 0, 150, -1, 120, 0, {}, false},
      {"all of a 64-bit range", big, 0, big - 3, -1, big - 3, 3, {big - 2, big - 1, big}, true},
      // A version far ahead is told as a bounded count; every version is still marked.
      {"far ahead, all wanted", far, 0, 7, -1, 7, static_cast<uint64_t>(QVDevice::kOfflineCountMax),
       {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, true},
      {"far ahead, five wanted", far, 0, 7, 5, 7, static_cast<uint64_t>(QVDevice::kOfflineCountMax),
       {far - 4, far - 3, far - 2, far - 1, far}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The login below uses the same version key, so the local version and the table are prepared
    // under it first. Otherwise it would start from what the previous case left.
    const auto registry = QVShareData::sharedInstance();
    registry->setCurMsgVerOfUserName(kVersionKey);
    registry->setVersion(c.local);
    const auto store = QVMsgVersionDBManager::sharedInstance();
    store->openDatabaseWithUserName(kVersionKey);
    store->clearSDKMessageVerTable();
    // A row for the login to clear, version 151 in the one case concerned. With an empty table the
    // count of 0 checked at the end would prove nothing.
    if (c.server < c.local) store->insertIncomingMessageVer(c.local + 1, 0, "stale");
    // The cases before may have left this true, which would hide a login that fails to set it.
    facade().setIsHaveHistory(false);
    listener_->wanted = c.wanted;
    comm_->fillLoginAnswers([&c](const std::string&, UserAuthRespInner& answer) {
      answer.set_version(c.server);
      // With history 0 the field stays unset, so the answer names no history at all.
      if (c.history) answer.set_historyver(c.history);
    });
    // The listener keeps its lists across the cases, so new reports are recognised by comparing
    // with the sizes before the login.
    const auto before = listener_->offline().size();
    const auto versionsBefore = listener_->personVersions.size();
    ASSERT_EQ(logIn(info()).at(0).errorCode(), 200);
    // The person version is among the last follow-ups, so once a new one has arrived the versions
    // and the offline count can be checked.
    awaitFollowUps([&] { return listener_->personVersions.size() > versionsBefore; });
    EXPECT_EQ(registry->version(), c.localAfter);
    EXPECT_EQ(facade().offlineMsgVerEnd(), c.server);
    // One count is reported per login, even when it is 0 as in the row with the server below the
    // local version.
    ASSERT_EQ(listener_->offline().size(), before + 1);
    EXPECT_EQ(listener_->offline().back(), c.told);
    // With everything wanted from 8 up to 2^40, the list read back holds just the ten lowest, 8 to
    // 17. With five wanted it holds the newest five.
    EXPECT_EQ(store->getUnsyncMessage(), c.marked);
    EXPECT_EQ(facade().isHaveHistory(), c.history_phase);
    if (c.server < c.local) {
      EXPECT_EQ(store->getMessageCount(), 0) << "the version table is cleared";
    }
  }
}

TEST_F(Login, LogoutAnswersOnceAndClearsTheAccount) {
  ASSERT_EQ(logIn(info()).at(0).errorCode(), 200);
  // Late reports of the login are let in first, so that they do not fall into the logout.
  settle();
  std::vector<int64_t> results;
  facade().logout([&results](const QVError& error) { results.push_back(error.errorCode()); });
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 5));
  // The extra wait would expose a second answer to the logout.
  settle();
  EXPECT_EQ(results, std::vector<int64_t>{200});
  EXPECT_EQ(facade().username(), "");
  EXPECT_EQ(facade().messageManagerImp()->senderName(), "");
  EXPECT_EQ(facade().versionKey(), kVersionKey) << "the version key stays with the last login";
}

// The core's response time-out runs on the virtual clock: the test moves it on when the race
// leaves the logout unanswered.
TEST_F(Login, LogoutDuringALoginEndsEachWithOneResult) {
  // Both requests are sent without waiting in between, so the logout meets a login that may still
  // be under way.
  std::vector<int64_t> logins;
  std::vector<int64_t> logouts;
  facade().login(info(), [&logins](const QVError& error) { logins.push_back(error.errorCode()); });
  facade().logout([&logouts](const QVError& error) { logouts.push_back(error.errorCode()); });
  bool done = h().pumpUntil([&] { return !logins.empty() && !logouts.empty(); }, 2);
  // Up to ten steps of 10 s on the virtual clock, enough for a response time-out to end whichever
  // request is still open. The short pump after each step lets the result reach its completion.
  for (int i = 0; i < 10 && !done; ++i) {
    h().advance(10);
    done = h().pumpUntil([&] { return !logins.empty() && !logouts.empty(); }, 0.5);
  }
  ASSERT_TRUE(done);
  // Whichever way the race goes (the logout answered, timed out or not sent), nothing more.
  h().advance(60);
  settle();
  // The codes depend on how the race went, so the number of results is all that is checked.
  EXPECT_EQ(logins.size(), 1u);
  EXPECT_EQ(logouts.size(), 1u);
}

}  // namespace

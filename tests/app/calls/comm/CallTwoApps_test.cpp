// Two app instances make a voice call through the loopback communication service, each over
// the real facade, core, call control and voice engine: this process is the caller (alice),
// whose outgoing call screen asks the loopback application server and dials; the callee (bob)
// is this test binary again in a child process, pointed at this process's service, answering
// through its VoIP manager. Then a call hung up as it is answered, over slow links: the callee
// (alice, this process) answers on the incoming screen the app's delegate opened, the caller
// (bob, the child) hangs up on his call screen, each before the other's event came.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"
#include "app/calls/CallsClasses.h"
#include "app/calls/VoipCallController.h"
#include "app/calls/VoipIncomingViewController.h"
#include "app/chat/ChatClasses.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/shell/ShellClasses.h"
#include "demo/appserver/calls/CallHandlers.h"
#include "demo/appserver/discovery/DiscoveryHandlers.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/interface/engine_factory.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/voice_engine_impl.h"
#include "platform/foundation/files.h"
#include "platform/net/curl_transport.h"
#include "platform/ui/navigation_controller.h"
#include "servicecore/source/QVprotobuf/call/CallEvent.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"
#include "tests/app/calls/comm/call_app_fixture.h"
#include "tests/app/two_apps_fixture.h"
#include "tests/servicecore/fakes/fake_services.h"
#include "tests/servicecore/loopback/LoopbackCalls.h"

namespace {

constexpr const char* kCallPeerFilter = "--gtest_filter=CallPeerApp.AnswersAndIsReleased";

// The chat screen the call screen returns to.
class ChatViewController : public BaseViewController {
  FOUNDATION_CLASS(ChatViewController)
};

// The app's delegate, which also tells the test the call that came in.
class AnsweringDelegate : public DeviceDelegateHelper {
 public:
  std::optional<std::string> onIncomingCallReceived(const std::string& callId, const std::string& account,
                                                    const std::string& phone, const std::string& name,
                                                    int64_t callType) override {
    incoming = callId;
    caller = account;
    return DeviceDelegateHelper::onIncomingCallReceived(callId, account, phone, name, callType);
  }
  std::string incoming;
  std::string caller;
};

// One app instance over the real call control and voice engine, logged in to the service.
class CallAppTest : public TwoAppsTest {
 protected:
  void SetUp() override {
    TwoAppsTest::SetUp();
    setUpCallApp({}, {mediaengine::createVoiceEngine, nullptr});
  }

  void TearDown() override {
    TwoAppsTest::TearDown();
    tearDownCallApp();
    appServer_.reset();
  }

  // The app's communication login as `account`; the service's answer code, -1 without one.
  int64_t logInApp(const std::string& account, const std::string& token) {
    setUpApp(account, token);
    return TwoAppsTest::logInApp();
  }

  // The newest call event's status, -1 before any.
  int64_t lastCallStatus() const {
    const auto* event = harness_->notifications().last(kNotificationCallEvent);
    return event ? foundation::longLongValue(foundation::get(event->object, "callStatus")) : -1;
  }

  // The demo's application server for this app's call screens, knowing `partner`'s profile.
  void startAppServer(const std::string& partner) {
    appServer_ = demo::LoopbackAppServer::start();
    ASSERT_TRUE(appServer_);
    appServer_->installAsAppServer();
    net::Transport::install(std::make_shared<net::CurlTransport>());
    finding_ = demo::DiscoveryHandlers::install(*appServer_);
    finding_->addUser(partner);
    calls_ = demo::CallHandlers::install(*appServer_);
  }

  std::unique_ptr<demo::LoopbackAppServer> appServer_;
  std::shared_ptr<demo::DiscoveryHandlers> finding_;
  std::shared_ptr<demo::CallHandlers> calls_;
};

// The called app, bob, in the child process. Skipped when run on its own.
class CallPeerApp : public CallAppTest {};

TEST_F(CallPeerApp, AnswersAndIsReleased) {
  if (!joinParentService()) GTEST_SKIP() << "the called side of CallTwoApps, started by it";
  ASSERT_EQ(logInApp(kPeer, "bob-token"), 200);
  ASSERT_TRUE(tellParentReady());

  auto answering = foundation::make<AnsweringDelegate>();
  facade().setDelegate(answering);
  auto voip = facade().VoIPManagerImp();
  ASSERT_TRUE(driveUntil(h(), [&] { return !answering->incoming.empty(); }, 30)) << "no call came";
  EXPECT_EQ(answering->caller, kAccount);
  EXPECT_EQ(voip->acceptCallWithType(answering->incoming, 0), 0);
  ASSERT_TRUE(driveUntil(h(), [&] { return lastCallStatus() == kVoIPCallAnswered; }, 20));
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy()) << "the app's delegate marks the call";
  ASSERT_TRUE(driveUntil(h(), [&] { return lastCallStatus() == kVoIPCallReleased; }, 60)) << "alice hangs up";
}

// The calling app, alice, in this process.
class CallTwoApps : public CallAppTest {
 protected:
  void SetUp() override {
    CallAppTest::SetUp();
    startAppServer(kPeer);
    relay_ = std::make_unique<loopback::LoopbackCalls>(*service_, *comm_);
  }

  // The service's call relay between the two clients.
  std::unique_ptr<loopback::LoopbackCalls> relay_;
};

TEST_F(CallTwoApps, TheCallScreenDialsThroughTheRealStackAndItsClockRuns) {
  ASSERT_EQ(logInApp(kAccount, kToken), 200);
  ASSERT_TRUE(startPeer(kCallPeerFilter));

  auto stack = h().showInNavigation(foundation::make<ChatViewController>());
  auto call = foundation::make<VoipCallController>();
  call->initWithCallerName(kPeer, kPeer, kPeer, 1);
  stack->pushViewController(call, true);
  ASSERT_TRUE(driveUntil(h(), [&] { return call->ssInt() >= 3; }, 60))
      << "the clock did not run; the status line says " << call->realTimeStatusLabel()->text();

  EXPECT_EQ(call->realTimeStatusLabel()->text().substr(0, 3), "00:");
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());
  EXPECT_EQ(call->chatID(), "1");
  const std::string pair = std::string(kAccount) + " -> " + kPeer;
  ASSERT_TRUE(driveUntil(h(), [&] { return calls_->reports().size() >= 2; }, 10));
  EXPECT_EQ(calls_->reports()[0], pair + " 1");
  EXPECT_EQ(calls_->reports()[1], pair + " 2");

  call->hangupCall();
  EXPECT_EQ(waitForPeer(60), 0) << "the called app's checks failed (-1: it did not finish)";
  ASSERT_TRUE(driveUntil(h(), [&] { return calls_->reports().back() == pair + " 3"; }, 10));
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
}

// --- A cancel crossing the answer --------------------------------------------------------------

constexpr const char* kCrossingCallerFilter = "--gtest_filter=CrossingCallerApp.HangsUpAsItRings";
// The file whose making tells the caller the callee has seen all it waits for.
constexpr const char* kCrossingDoneVariable = "VELQO_CROSSING_DONE";
// What "at once" is to someone looking at the phone; a lost acknowledgement takes 35 s.
constexpr double kFewSeconds = 5;

// The calling app, bob, in the child process: he dials from his call screen and hangs up as soon
// as she rings. Skipped when run on its own.
class CrossingCallerApp : public CallAppTest {};

TEST_F(CrossingCallerApp, HangsUpAsItRings) {
  const char* done = std::getenv(kCrossingDoneVariable);
  if (!done || !joinParentService()) GTEST_SKIP() << "the calling side of CallCrossingTwoApps, started by it";
  ASSERT_NO_FATAL_FAILURE(startAppServer(kAccount));
  ASSERT_EQ(logInApp(kPeer, "bob-token"), 200);
  ASSERT_TRUE(tellParentReady());

  auto stack = h().showInNavigation(foundation::make<ChatViewController>());
  auto call = foundation::make<VoipCallController>();
  call->initWithCallerName(kAccount, kAccount, kAccount, 1);
  stack->pushViewController(call, true);
  ASSERT_TRUE(driveUntil(h(), [&] { return call->realTimeStatusLabel()->text() == "等待对方接听"; }, 60))
      << "she did not ring; the status line says " << call->realTimeStatusLabel()->text();
  ASSERT_TRUE(h().tap(call->hangUpButton()));
  EXPECT_TRUE(driveUntil(h(), [&] { return stack->topViewController() != call; }, 10)) << "his call screen stays";
  ASSERT_TRUE(driveUntil(h(), [&] { return foundation::files::exists(done); }, 120)) << "her app did not finish";
  EXPECT_EQ(facade().VoIPManagerImp()->getCurrentCall(), std::nullopt) << "his call control still holds the call";
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
}

struct Crossing {
  const char* name;
  bool answerReachesHimFirst;  // else his cancel reaches her first
  bool herAppIgnoresTheCancel;  // as an app that answers nothing to it and waits for an acknowledgement
  bool hisAppSendsNothingMore;  // as an app that ends on her answer alone
};

// The called app, alice, in this process, on the main tab bar. Both links are slow: her answer
// waits on his, his cancel on hers, so that each has sent its own before the other's comes.
class CallCrossingTwoApps : public CallAppTest, public ::testing::WithParamInterface<Crossing> {
 protected:
  void SetUp() override {
    CallAppTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(startAppServer(kPeer));
    relay_ = std::make_unique<loopback::LoopbackCalls>(*service_, *comm_);
    launchWithCallTabs(h());
  }

  std::shared_ptr<VoipIncomingViewController> incomingScreen() {
    return std::dynamic_pointer_cast<VoipIncomingViewController>(h().top());
  }

  // Whether he sent her an event of that number: relayed, waiting for her, or dropped.
  bool heSent(uint32_t event) const {
    const std::string line = std::string(kPeer) + " -> " + kAccount + " " + std::to_string(event);
    const auto has = [&line](const std::vector<std::string>& lines) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    const std::vector<uint32_t> waiting = relay_->held(kAccount);
    return has(relay_->relayed()) || has(relay_->dropped()) ||
           std::find(waiting.begin(), waiting.end(), event) != waiting.end();
  }

  std::string eventsText() const {
    std::string text;
    for (const std::string& line : relay_->relayed()) text += line + "; ";
    for (const std::string& line : relay_->dropped()) text += line + " (dropped); ";
    return text;
  }

  std::unique_ptr<loopback::LoopbackCalls> relay_;
};

TEST_P(CallCrossingTwoApps, BothAppsLeaveTheCallAtOnce) {
  const Crossing& c = GetParam();
  ASSERT_EQ(logInApp(kAccount, kToken), 200);
  relay_->holdFrom(kPeer, qvproto::kCallAnswer);
  if (c.herAppIgnoresTheCancel) {
    relay_->drop(kPeer, qvproto::kCallCancel);
  } else {
    relay_->holdFrom(kAccount, qvproto::kCallCancel);
  }
  if (c.hisAppSendsNothingMore) {
    relay_->drop(kPeer, qvproto::kCallAck);
    relay_->drop(kPeer, qvproto::kCallRelease);
  }
  const std::string done = h().sandboxRoot() + "/crossing-done";
  ASSERT_TRUE(startPeer(kCrossingCallerFilter, {std::string(kCrossingDoneVariable) + "=" + done}));

  std::shared_ptr<VoipIncomingViewController> screen;
  // Ringing, with the caller's profile answered (a spinner covers the screen until then).
  ASSERT_TRUE(driveUntil(h(), [&] { return (screen = incomingScreen()) && screen->personModel(); }, 60))
      << "her phone did not ring";
  ASSERT_TRUE(driveUntil(h(), [&] { return heSent(qvproto::kCallCancel); }, 60))
      << "he did not hang up: " << eventsText();
  ASSERT_TRUE(h().tap(screen->answerButton()));
  EXPECT_EQ(screen->statusLabel()->text(), "正在接听...");
  ASSERT_TRUE(driveUntil(h(), [&] { return relay_->held(kPeer) == std::vector<uint32_t>{qvproto::kCallAnswer}; }, 10))
      << "her answer did not go: " << eventsText();

  // The two have crossed; each link lets through what it held, in the case's order.
  if (c.answerReachesHimFirst) {
    relay_->release(kPeer);
    driveUntil(h(), [&] { return heSent(qvproto::kCallRelease); }, kFewSeconds);
    relay_->release(kAccount);
  } else {
    relay_->release(kAccount);
    driveUntil(h(), [&] { return !incomingScreen(); }, kFewSeconds);
    relay_->release(kPeer);
  }
  const double released = h().now();
  driveUntil(h(), [&] { return !incomingScreen() || h().now() - released > kFewSeconds; }, 60);
  ASSERT_FALSE(incomingScreen()) << "her phone still shows \"" << screen->statusLabel()->text() << "\" after "
                                 << h().now() - released << " s: " << eventsText();
  const std::string top = h().top() ? h().top()->className() : "";
  // Having talked for a moment, she may rate the call.
  EXPECT_TRUE(top == "CallTabScreen" || (c.herAppIgnoresTheCancel && top == "EvaluationVC")) << top;
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());

  // He acknowledged the answer that came after his cancel and hung it up (where he stands for an
  // app that sends nothing more, the relay dropped both).
  EXPECT_TRUE(driveUntil(h(), [&] { return heSent(qvproto::kCallAck) && heSent(qvproto::kCallRelease); },
                         kFewSeconds))
      << eventsText();
  ASSERT_TRUE(foundation::files::writeAtomic(done, "done"));
  EXPECT_EQ(waitForPeer(60), 0) << "his app's checks failed (-1: it did not finish)";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CallCrossingTwoApps,
    ::testing::Values(Crossing{"HisCancelReachesHerFirst", false, false, false},
                      Crossing{"HerAnswerReachesHimFirst", true, false, false},
                      Crossing{"HerAppIgnoresTheCancel", true, true, false},
                      Crossing{"HisAppEndsOnTheAnswerAlone", true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

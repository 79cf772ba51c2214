// Two app instances make a voice call through the loopback communication service, each over
// the real facade, core, call control and voice engine: this process is the caller (alice),
// whose outgoing call screen asks the loopback application server and dials; the callee (bob)
// is this test binary again in a child process, pointed at this process's service, answering
// through its VoIP manager.

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"
#include "app/calls/CallsClasses.h"
#include "app/calls/VoipCallController.h"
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
#include "platform/net/curl_transport.h"
#include "platform/ui/navigation_controller.h"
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
    appServer_ = demo::LoopbackAppServer::start();
    ASSERT_TRUE(appServer_);
    appServer_->installAsAppServer();
    net::Transport::install(std::make_shared<net::CurlTransport>());
    finding_ = demo::DiscoveryHandlers::install(*appServer_);
    finding_->addUser(kPeer);
    calls_ = demo::CallHandlers::install(*appServer_);
    relay_ = std::make_unique<loopback::LoopbackCalls>(*service_, *comm_);
  }

  void TearDown() override {
    CallAppTest::TearDown();
    appServer_.reset();
  }

  std::unique_ptr<demo::LoopbackAppServer> appServer_;
  std::shared_ptr<demo::DiscoveryHandlers> finding_;
  std::shared_ptr<demo::CallHandlers> calls_;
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

}  // namespace

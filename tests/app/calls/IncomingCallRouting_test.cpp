// The app's delegate routing new calls in the running app: the main tab bar, the fake VoIP
// manager, and a stand-in incoming voice screen made by its class name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/calls/CallsClasses.h"
#include "app/calls/IncomingCallScreen.h"
#include "app/calls/MediaSwitchPrompt.h"
#include "app/calls/VideoViewController.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/screens/CusTabBarController.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "tests/app/calls/calls_fixture.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

// The incoming voice screen as the routing sees it.
class IncomingScreenDouble : public BaseViewController, public IncomingCallScreen {
  FOUNDATION_CLASS(IncomingScreenDouble)

 public:
  void initWithName(const std::string& name, const std::string& phone, const std::string& callId) override {
    opened = name + "|" + phone + "|" + callId;
  }
  void setContactVoip(const std::string& account) override { contact = account; }
  void setStatus(int64_t value) override { status = value; }

  // The opening arguments are joined as name|phone|callId, so one comparison checks all three and
  // their order.
  std::string opened, contact;
  int64_t status = 0;
};

class IncomingRouting : public Screens {
 protected:
  void SetUp() override {
    calls::registerClasses();
    // This must follow registerClasses: the later registration under the same name wins, so the
    // routing creates the double instead of the real screen.
    foundation::ClassRegistry::add(kIncomingCallScreenClass,
                                   [] { return foundation::make<IncomingScreenDouble>(); });
    // The fake manager is installed before the app starts, so the running app finds it from the
    // beginning.
    CallsVoIP::install(voip);
    UserModel::sharedInstance()->setUserID("500");
    start(true);
    tabs = AppGeneral::rootTabBar();
    ASSERT_TRUE(tabs);
    settle();
  }
  void TearDown() override {
    CallsVoIP::install(nullptr);
    // The shared instance outlives the test, and a busy flag left set would make the next test's
    // incoming calls be rejected.
    DemoGlobalClass::sharedInstance()->setIsCallBusy(false);
    calls::registerClasses();  // the real incoming screen again, where the build has it
  }

  void settle() {
    h.advance(1);
    h.runUntilIdle();
  }
  std::shared_ptr<ui::NavigationController> stack(size_t tab) {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[tab]);
  }
  // Delivers a call as the VoIP client would and returns the delegate's answer: nullopt keeps the
  // client's own ring, an empty string means the call was refused. Type 0 is a voice call and 1 a
  // video call. Caller "700" gets the phone "tel-700" and the name "name-700", so a test can tell
  // which of the three values ended up where.
  std::optional<std::string> incoming(const std::string& caller, int64_t type = 0, const std::string& id = "c9") {
    auto ring = DeviceDelegateHelper::sharedInstance()->onIncomingCallReceived(id, caller, "tel-" + caller,
                                                                               "name-" + caller, type);
    settle();
    return ring;
  }
  // A random screen on the messages tab, matched with `partner` (who is to call).
  std::shared_ptr<VoipCallController> randomScreen(const std::string& partner) {
    auto call = foundation::make<VoipCallController>();
    call->initWithcallSex(2);
    stack(1)->pushViewController(call, false);
    settle();
    // Other online-state requests may come first, so they are taken off and left unanswered until
    // the one with kind "2" is answered. The loop also ends when no such request is left.
    for (;;) {
      auto& online = server.expect(kOnlineStatePath);
      if (!online || online.param("online_kind") == "2") {
        if (online) online.reply({{"result", 1}});
        break;
      }
    }
    settle();
    auto& request = server.expect(kRandomPhonePath);
    // An ASSERT cannot be used in a function that returns a value, hence the expectation followed
    // by the if.
    EXPECT_TRUE(request) << "no match request";
    if (request) request.reply({{"result", 1}, {"other_people", {{"user_id", partner}, {"location", 0}}}});
    settle();
    // The match has to be complete before a call arrives, since the routing tells the partner from
    // a stranger by it.
    EXPECT_TRUE(call->randomPerson());
    return call;
  }

  // The test keeps its own reference to read the recorded entries. Each test gets a new fixture
  // object, so the record starts out empty.
  std::shared_ptr<FakeVoIPManager> voip = std::make_shared<FakeVoIPManager>();
  std::shared_ptr<CusTabBarController> tabs;
};

TEST_F(IncomingRouting, AVoiceCallOpensTheIncomingScreenOnTheSelectedTab) {
  tabs->setSelectedIndex(0);
  EXPECT_EQ(incoming("700"), std::nullopt) << "the client's own ring";
  auto screen = std::dynamic_pointer_cast<IncomingScreenDouble>(stack(0)->topViewController());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->opened, "name-700|tel-700|c9");
  EXPECT_EQ(screen->contact, "700");
  EXPECT_EQ(screen->status, kIncomingCallRinging);
  EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());

  // A second call while busy is rejected and rings nowhere.
  EXPECT_EQ(incoming("800", 0, "c10"), std::string());
  EXPECT_EQ(voip->entries("reject"), std::vector<std::string>{"reject c10"});
  // Two screens are the tab's root and the first call's screen, so the rejected call opened
  // nothing.
  EXPECT_EQ(stack(0)->viewControllers().size(), 2u);
}

TEST_F(IncomingRouting, AVideoCallIsPresentedOverWhateverIsOpenEvenARandomScreen) {
  tabs->setSelectedIndex(1);
  randomScreen("700");
  EXPECT_EQ(incoming("900", 1), std::nullopt);
  // The video screen comes wrapped in a navigation controller of its own, presented over the tabs
  // rather than pushed onto one.
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(h.presented());
  ASSERT_TRUE(nav);
  auto video = std::dynamic_pointer_cast<VideoViewController>(nav->topViewController());
  ASSERT_TRUE(video);
  EXPECT_EQ(video->callID(), "c9");
  EXPECT_EQ(video->voipNo(), "900");
  EXPECT_EQ(video->callerName(), "name-900");
  // The text uses the account "900", not the caller name "name-900".
  EXPECT_EQ(video->statusLabel()->text(), "900邀请您进行视频通话");
  EXPECT_TRUE(voip->entries("accept").empty()) << "the user answers";
}

TEST_F(IncomingRouting, AVideoCallMarksTheAppBusy) {
  // No random screen is opened here, so the busy flag can be traced to the video call alone.
  tabs->setSelectedIndex(0);
  incoming("900", 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<ui::NavigationController>(h.presented()));
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());
}

TEST_F(IncomingRouting, ARandomScreenOnTopTakesOnlyItsPartnersCall) {
  tabs->setSelectedIndex(1);
  auto random = randomScreen("700");
  // Clearing first makes sure that the notification found below was posted for this call.
  h.notifications().clear();
  EXPECT_EQ(incoming("700"), std::nullopt);
  const auto* handed = h.notifications().last(kNotificationAcceptPhone);
  ASSERT_TRUE(handed);
  EXPECT_EQ(foundation::textOf(foundation::get(handed->object, "CALLID")), "c9");
  // The number handed over is the caller's account "700", not the phone "tel-700".
  EXPECT_EQ(foundation::textOf(foundation::get(handed->object, "CALLNO")), "700");
  EXPECT_EQ(voip->entries("accept"), std::vector<std::string>{"accept c9"}) << "the random screen answers";
  // No incoming screen is pushed; the random screen stays on top and takes the call itself.
  EXPECT_EQ(stack(1)->topViewController(), random);
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());
}

TEST_F(IncomingRouting, AStrangersCallDuringARandomMatchRingsOnTheIncomingScreen) {
  tabs->setSelectedIndex(1);
  auto random = randomScreen("700");
  h.notifications().clear();
  // 666 is not the matched partner 700, so the call is neither handed to the random screen nor
  // accepted; it goes the normal way, on top of that screen.
  incoming("666");
  EXPECT_EQ(h.notifications().count(kNotificationAcceptPhone), 0u);
  EXPECT_TRUE(voip->entries("accept").empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<IncomingScreenDouble>(stack(1)->topViewController()));
}

TEST_F(IncomingRouting, ARandomScreenOnTheMessagesTabIsSelectedForItsPartner) {
  tabs->setSelectedIndex(1);
  randomScreen("700");
  // Moving to another tab leaves the random screen on top of the messages stack, but out of sight.
  tabs->setSelectedIndex(3);
  settle();
  incoming("700");
  // The partner's call brings tab 1 back by itself, and the random screen there accepts it.
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(voip->entries("accept"), std::vector<std::string>{"accept c9"});
  EXPECT_TRUE(std::dynamic_pointer_cast<VoipCallController>(stack(1)->topViewController()));
}

TEST_F(IncomingRouting, ARingingOutgoingCallGivesWayToTheIncomingOne) {
  tabs->setSelectedIndex(0);
  auto outgoing = foundation::make<VoipCallController>();
  // This call is still unanswered and so has not marked the app busy; otherwise the incoming one
  // would be refused.
  outgoing->initWithCallerName("Bob", "700", "700", 1);
  stack(0)->pushViewController(outgoing, false);
  settle();
  incoming("800");
  // The count is the root plus the incoming screen; three would mean that the outgoing screen was
  // still below it.
  EXPECT_EQ(stack(0)->viewControllers().size(), 2u) << "the outgoing screen was popped";
  auto screen = std::dynamic_pointer_cast<IncomingScreenDouble>(stack(0)->topViewController());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->contact, "800");
}

TEST_F(IncomingRouting, AnAnsweredEventMarksTheAppBusyAndEveryEventIsPosted) {
  VoIPCall call;
  // No open screen has this call id, so the flag and the notifications are the delegate's own
  // work.
  call.callID = "nobody-owns-it";
  call.callStatus = kVoIPCallAlerting;
  DeviceDelegateHelper::sharedInstance()->onCallEvents(call);
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
  call.callStatus = kVoIPCallAnswered;
  DeviceDelegateHelper::sharedInstance()->onCallEvents(call);
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());
  // Both events count, the alerting one included, although only the answered one changed the busy
  // flag.
  EXPECT_EQ(h.notifications().count(kNotificationCallEvent), 2u);
}

TEST_F(IncomingRouting, MeetingCallsUseTheirConferenceIdAndAreRejectedWhileBusy) {
  tabs->setSelectedIndex(0);
  foundation::Value data = foundation::Value::object();
  data["QVMeetingDelegate_CallerName"] = "Team";
  data["QVMeetingDelegate_CallerPhone"] = "555";
  data["QVMeetingDelegate_CallerConfId"] = "conf-1";
  auto delegate = DeviceDelegateHelper::sharedInstance();
  EXPECT_EQ(delegate->onMeetingCallReceived("m1", 0, data), std::nullopt);
  settle();
  auto screen = std::dynamic_pointer_cast<IncomingScreenDouble>(stack(0)->topViewController());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->opened, "Team|555|m1");
  // For a meeting the contact is the conference id, while the call id "m1" is still passed when
  // the screen is opened.
  EXPECT_EQ(screen->contact, "conf-1");
  // The first meeting call made the app busy, so the second is refused by its own id, although its
  // type differs.
  EXPECT_EQ(delegate->onMeetingCallReceived("m2", 1, data), std::string());
  EXPECT_EQ(voip->entries("reject"), std::vector<std::string>{"reject m2"});
}

TEST_F(IncomingRouting, IntercomNoticesKeepTheListOfOpenIntercomsOncePerId) {
  auto delegate = DeviceDelegateHelper::sharedInstance();
  // Sends one notice with a fresh message object; only the type and the id vary between the calls.
  auto notice = [&](uint64_t type, const std::string& id) {
    auto msg = std::make_shared<QVInterphoneMeetingMsg>();
    msg->type = type;
    msg->interphoneId = id;
    delegate->onReceiveInterphoneMeetingMsg(msg);
  };
  // Held by reference, so each check below sees the list as the latest notice left it.
  const auto& open = DemoGlobalClass::sharedInstance()->interphoneArray();
  notice(201, "ip-1");
  notice(201, "ip-2");
  notice(201, "ip-1");
  notice(201, "");
  notice(202, "ip-3");
  // Type 201 adds an id. The repeated "ip-1" and the empty id change nothing, and type 202 does
  // not add "ip-3".
  EXPECT_EQ(open, (std::vector<std::string>{"ip-1", "ip-2"}));
  // Type 204 removes an id. One that is not in the list, such as "ip-9" or "ip-1" the second time,
  // is ignored.
  notice(204, "ip-9");
  notice(204, "ip-1");
  EXPECT_EQ(open, std::vector<std::string>{"ip-2"});
  notice(204, "ip-1");
  EXPECT_EQ(open, std::vector<std::string>{"ip-2"});
  // Five notices before the first check and three after it make eight, including those that left
  // the list unchanged.
  EXPECT_EQ(h.notifications().count(kNotificationInterphoneMeetingMsg), 8u) << "every notice is posted";
}

TEST_F(IncomingRouting, AVideoCallPresentedOverAnOutgoingCallKeepsTheAppBusyUntilItEnds) {
  tabs->setSelectedIndex(0);
  auto outgoing = foundation::make<VoipCallController>();
  outgoing->initWithCallerName("Bob", "700", "700", 1);
  stack(0)->pushViewController(outgoing, false);
  settle();
  // Unlike a voice call, which pops a ringing outgoing screen, a video call is presented over it.
  incoming("900", 1);
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(h.presented());
  ASSERT_TRUE(nav);
  auto video = std::dynamic_pointer_cast<VideoViewController>(nav->topViewController());
  ASSERT_TRUE(video);
  EXPECT_EQ(stack(0)->topViewController(), outgoing) << "covered, not closed";
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());
  EXPECT_EQ(incoming("901", 1, "c10"), std::string()) << "a third call is refused";
  EXPECT_EQ(voip->entries("reject"), std::vector<std::string>{"reject c10"});

  VoIPCall ended;
  // "c9" is the default id that incoming gave the video call, so this event ends that call and not
  // the outgoing one.
  ended.callID = "c9";
  ended.callStatus = kVoIPCallReleased;
  DeviceDelegateHelper::sharedInstance()->onCallEvents(ended);
  settle();
  // The flag is cleared by the end of the video call, even though no event was sent for the
  // outgoing call.
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
}

}  // namespace

namespace {

TEST_F(IncomingRouting, APeersSwitchToVideoWaitsForTheUser) {
  auto delegate = DeviceDelegateHelper::sharedInstance();
  delegate->onSwitchCallMediaTypeRequest("c1", MediaSwitchPrompt::kVideoMedia);
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), kMediaSwitchQuestion);
  // The question alone must not reach the manager; the switch is recorded only after a button is
  // clicked.
  EXPECT_TRUE(voip->entries("switch").empty()) << "no camera before the user agrees";
  h.alert().click(kMediaSwitchAccept);
  delegate->onSwitchCallMediaTypeRequest("c1", MediaSwitchPrompt::kVideoMedia);
  h.alert().click(kMediaSwitchRefuse);
  EXPECT_FALSE(h.alertShowing());
  // Back to voice needs no question.
  delegate->onSwitchCallMediaTypeRequest("c1", MediaSwitchPrompt::kVoiceMedia);
  EXPECT_FALSE(h.alertShowing());
  // Accepting answers with 1 and refusing with 0, so a refusal is also reported. The change back
  // to voice sends 0 at once, without an alert.
  EXPECT_EQ(voip->entries("switch"), (std::vector<std::string>{"switch c1 1", "switch c1 0", "switch c1 0"}));
}

}  // namespace

/*
 * Takes the incoming call screen from ringing to its end against the fake VoIP manager and the
 * recording server. Two helpers build on each other: ringing() opens the screen and answers the
 * caller's profile, and talking() then taps answer, waits out the accept delay and connects call
 * "c9". The tests go on from either state to check reports, hang-up, hands-free, gifts and
 * following. Here the user is the one called, so reports name the partner as the caller, and the
 * first status-2 report waits until the call connects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/calls/CallExtras.h"
#include "app/shell/views/ShowGiftView.h"
#include "app/shell/AppGeneral.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/testing/find.h"
#include "tests/app/calls/calls_fixture.h"

namespace {

// Registers the evaluation screen for every test, so a test that ends on the chat screen shows a
// choice by the call screen and not a class name that could not be found.
class IncomingScreen : public CallScreens {
 protected:
  void SetUp() override {
    CallScreens::SetUp();
    foundation::ClassRegistry::add<calls_test::EvaluationVC>();
  }

  // The incoming screen with the caller's profile answered: a woman who follows this user.
  std::shared_ptr<VoipIncomingViewController> ringing() {
    auto screen = openIncoming();
    auto& profile = take(kFriendInfoPath, "user_id", kPartner);
    // The values feed later checks: sex 2 and distance 1500 become "她离我1.50 km", and a price of 10
    // is given so that its absence from that text means something. With is_fans 0 and is_my_fans 1
    // the icon is focus_on_2.
    profile.reply({{"result", 1},
                   {"user_id", kPartner},
                   {"nick_name", "Bobby"},
                   {"sex", 2},
                   {"distance", 1500},
                   {"chat_coin", 10},
                   {"is_fans", 0},
                   {"is_my_fans", 1}});
    h.runUntilIdle();
    return screen;
  }
  // Answered, accepted and connected.
  std::shared_ptr<VoipIncomingViewController> talking() {
    auto screen = ringing();
    h.tap(screen->answerButton());
    // The accept request goes out only after this delay, so the connected event must come after it
    // to follow the real order.
    h.advance(VoipIncomingViewController::kAnswerDelay);
    // event() assumes call "c1" unless told otherwise. This screen holds "c9" and would ignore an
    // event with the default id.
    event(kVoIPCallAnswered, "c9");
    return screen;
  }
  std::string statusLine(const VoipIncomingViewController& screen) const { return screen.statusLabel()->text(); }
};

TEST_F(IncomingScreen, IsMadeByNameRingsAndShowsTheCallerWithoutAPrice) {
  auto screen = ringing();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->status(), VoipIncomingViewController::kStatusRinging);
  EXPECT_FALSE(screen->ringingArea()->isHidden());
  EXPECT_TRUE(screen->callArea()->isHidden());
  EXPECT_EQ(testkit::textsIn(*screen->ringingArea()), (std::vector<std::string>{"拒接", "接听"}));
  ASSERT_TRUE(screen->messageView());
  EXPECT_EQ(screen->messageView()->labelMessage()->text(), "她离我1.50 km") << "no price part";
  EXPECT_TRUE(h.exists(testkit::byImage("focus_on_2"))) << "followed by the caller only";
}

TEST_F(IncomingScreen, ReportsRunOnlyOnceTheCallConnectedAndKeepTheFirstChatId) {
  auto screen = ringing();
  ASSERT_TRUE(h.tap(screen->answerButton()));
  EXPECT_EQ(statusLine(*screen), "正在接听...");
  EXPECT_EQ(screen->status(), VoipIncomingViewController::kStatusAccepting);
  // Two steps of 0.05 s enclose the delay of 0.1 s: after the first nothing has been accepted,
  // after the second there is exactly one accept request.
  h.advance(0.05);
  EXPECT_TRUE(voip->entries("accept").empty()) << "a tenth of a second later";
  h.advance(0.05);
  EXPECT_EQ(voip->entries("accept"), std::vector<std::string>{"accept c9 0"});
  EXPECT_EQ(voip->entries("speaker").back(), "speaker 1");
  const auto online = server.sent("velqo/updateuserstate");
  ASSERT_FALSE(online.empty());
  EXPECT_EQ(online.back().param("online_kind"), "2");
  EXPECT_TRUE(reportStatuses().empty()) << "not billed before the call connects";

  event(kVoIPCallAnswered, "c9");
  EXPECT_EQ(statusLine(*screen), "00:01") << "the clock fires at once";
  EXPECT_FALSE(screen->callArea()->isHidden());
  EXPECT_TRUE(screen->ringingArea()->isHidden());
  EXPECT_EQ(voip->entries("speaker").back(), "speaker 0");
  const auto reports = server.sent(kCallReportPath);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].param("from_user_id"), kPartner) << "the caller is always from_user_id";
  EXPECT_EQ(reports[0].param("to_user_id"), kSelf);
  EXPECT_EQ(reports[0].param("status"), "2");
  EXPECT_EQ(reports[0].param("kind"), "1");
  // An allowance of 0 stops a priced outgoing call before it is dialled, but on this side the
  // clock runs on, as the 01:00 below shows.
  answerReport(2, accepted(0, "chat-7"));

  h.advance(59);
  EXPECT_EQ(statusLine(*screen), "01:00");
  EXPECT_EQ(reportStatuses(), (std::vector<std::string>{"2"}));
  // With the first tick at 0 s, the clock shows 01:00 at 59 s. The second report goes out one
  // second later, a full minute after the first.
  h.advance(1);
  EXPECT_EQ(reportStatuses(), (std::vector<std::string>{"2", "2"}));
  answerReport(2, accepted(0, "chat-8"));
  EXPECT_EQ(screen->chatID(), "chat-7");
  event(kVoIPCallAnswered, "other");
  event(kVoIPCallReleased, "other");
  EXPECT_EQ(reportStatuses().size(), 2u) << "another call's events";
}

TEST_F(IncomingScreen, AFailedCallIsNotReportedOnAndHangingUpEndsIt) {
  auto screen = talking();
  event(kVoIPCallFailed, "c9", 175001);
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
  EXPECT_FALSE(screen->isReporting());
  // Had reporting gone on, three minutes would have added three more status-2 reports.
  h.advance(180);
  EXPECT_EQ(reportStatuses(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(topName(), "VoipIncomingViewController") << "the screen stays";
  // The failure released nothing and sent no end report, so both are still left to the hang-up
  // button.
  ASSERT_TRUE(h.tap(screen->hangUpButton()));
  EXPECT_EQ(reportStatuses(), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(voip->entries("release"), std::vector<std::string>{"release c9"});
}

TEST_F(IncomingScreen, EndingLeavesOnceWithTheEvaluationOnlyAfterTalkWithAChatId) {
  // Each case fixes how the call ends and where the user lands. leaveDelay counts only when
  // byCaller is set; a tap on reject or hang-up is not timed.
  struct Case {
    const char* name;
    bool answered;
    bool chatId;
    bool byCaller;
    double leaveDelay;
    const char* top;
  };
  for (const Case& c : {Case{"rejected while ringing", false, false, false, 0, "ChatViewController"},
                        Case{"caller gave up while ringing", false, false, true, 0.5, "ChatViewController"},
                        Case{"talked, no call record", true, false, true, 0.5, "ChatViewController"},
                        Case{"talked with a call record", true, true, false, 0, "EvaluationVC"}}) {
    SCOPED_TRACE(c.name);
    // The manager is shared by all rounds, so without this the releases of earlier cases would add
    // up and break the check for exactly one.
    voip->log.clear();
    auto screen = c.answered ? talking() : ringing();
    // The search for a status-2 report passes over the end reports that earlier rounds left
    // unanswered. Result 0 brings no chat id, so that call has talk time but no evaluation.
    if (c.answered) answerReport(2, c.chatId ? accepted(0, "chat-7") : foundation::Value{{"result", 0}});
    // The server keeps the requests of earlier rounds, so the end report is checked as growth by
    // one.
    const size_t reports = reportStatuses().size();
    if (c.byCaller) {
      event(kVoIPCallReleased, "c9");
      // For a delay of 0.5 s this stops at 0.4 s. The stack is read directly, because topName()
      // would advance the clock and could run past the moment of leaving.
      h.advance(c.leaveDelay - 0.1);
      EXPECT_EQ(stack->topViewController(), screen) << "leaves 0.5 s after the released event";
      h.advance(0.1);
    } else {
      ASSERT_TRUE(h.tap(c.answered ? screen->hangUpButton() : screen->rejectButton()));
    }
    // After a tap this is the first released event, after the caller's hang-up it is a repeat. In
    // both cases it must add no second report, release or change of screen.
    event(kVoIPCallReleased, "c9");
    h.advance(1);
    EXPECT_EQ(topName(), c.top);
    EXPECT_EQ(reportStatuses().size(), reports + 1) << "one end report";
    EXPECT_EQ(reportStatuses().back(), "3");
    EXPECT_EQ(voip->entries("release"), std::vector<std::string>{"release c9"});
    EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
    if (auto evaluation = std::dynamic_pointer_cast<calls_test::EvaluationVC>(stack->topViewController())) {
      EXPECT_EQ(evaluation->chatID, "chat-7");
      EXPECT_EQ(evaluation->partner, "Bobby");
    }
  }
}

TEST_F(IncomingScreen, HandsFreeFollowsTheClientsAnswer) {
  auto screen = talking();
  // The hands-free test of the outgoing screen uses -1 and this one uses 1, so a positive result
  // counts as a failure too.
  voip->speakerResult = 1;
  ASSERT_TRUE(h.tap(screen->handfreeButton()));
  EXPECT_FALSE(screen->isLouder());
  EXPECT_EQ(screen->handfreeButton()->image(ui::ControlState::Normal)->name(), "hands_free");
  voip->speakerResult = 0;
  ASSERT_TRUE(h.tap(screen->handfreeButton()));
  EXPECT_TRUE(screen->isLouder());
  EXPECT_EQ(screen->handfreeButton()->image(ui::ControlState::Normal)->name(), "hands_free_yes");
}

TEST_F(IncomingScreen, GiftsGoWithPlaceTwoAreNeverMirroredAndEveryGiftShowsInTheRow) {
  auto screen = talking();
  screen->btnRightClicked();
  EXPECT_TRUE(h.find<ShowGiftView>()) << "the gift button opens the gift panel";
  // Declared before the observation whose callback writes to it by reference, so it is destroyed
  // after it.
  std::string sentText;
  foundation::Observation sent = foundation::NotificationCenter::defaultCenter().observe(
      "KNOTIFICATION_onMesssageChanged", [&](const foundation::Notification& notification) {
        // The message travels as the notification's sender. A sender of another type, or a message
        // without a text body, fails the cast and leaves sentText unchanged.
        auto message = std::dynamic_pointer_cast<QVMessage>(notification.sender);
        auto body = message ? std::dynamic_pointer_cast<QVTextMessageBody>(message->messageBody()) : nullptr;
        if (body) sentText = body->text();
      });

  screen->giveGift(rose(), 3);
  auto& gift = server.expect(kSendGiftPath);
  ASSERT_TRUE(gift);
  EXPECT_EQ(gift.param("user_id"), kPartner);
  EXPECT_EQ(gift.param("count"), "3");
  EXPECT_EQ(gift.param("place"), "2");
  EXPECT_EQ(gift.param("gift_id"), "12");
  gift.reply({{"result", 1}});
  h.runUntilIdle();
  // The parts joined by SPTKEY are the user's own id, then the gift's name, code and count.
  EXPECT_EQ(sentText, "500SPTKEY玫瑰SPTKEYrose01SPTKEY3");
  ASSERT_TRUE(screen->giftCell());
  EXPECT_TRUE(screen->giftCell()->superview());
  EXPECT_EQ(testkit::textsIn(*screen->giftCell())[0], "赠送礼物\n玫瑰");
  EXPECT_TRUE(server.sent(kChatReportPath).empty());

  // The id 900 belongs to neither side of this call, yet the row changes from a sent gift to a
  // received one.
  foundation::NotificationCenter::defaultCenter().post(call_extras::kNotificationRefreshGiftDetails,
                                                       foundation::Value("900SPTKEY跑车SPTKEYcar01SPTKEY1"));
  EXPECT_EQ(testkit::textsIn(*screen->giftCell())[0], "收到礼物\n跑车") << "from anybody";

  // Without clearing, the text of the first gift would still be there and the final check could
  // not tell whether a second message was sent.
  sentText.clear();
  screen->giveGift(rose(), 1);
  server.expect(kSendGiftPath).reply({{"result", 0}, {"msg", "礼物已下架"}});
  h.runUntilIdle();
  EXPECT_TRUE(h.overlays().showing("礼物已下架"));
  EXPECT_TRUE(sentText.empty()) << "no message for a refused gift";
}

TEST_F(IncomingScreen, TheFollowButtonTogglesAndItsIconShowsBothDirections) {
  auto screen = ringing();
  struct Case {
    const char* type;
    const char* toast;
    const char* image;
  };
  // The order of the cases matters: the second tap unfollows only because the first one followed.
  // The caller follows the user throughout, so the icon goes from focus_on_3 back to focus_on_2.
  for (const Case& c : {Case{"1", "关注成功", "focus_on_3"}, Case{"0", "取消关注成功", "focus_on_2"}}) {
    ASSERT_TRUE(h.tap(screen->messageView()->button()));
    auto& follow = server.expect(kFollowPath);
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow.param("user_id"), kPartner);
    EXPECT_EQ(follow.param("type"), c.type);
    // Cleared after the tap and just before the reply, so the one refresh counted below belongs to
    // this answer.
    h.notifications().clear();
    follow.reply({{"result", 1}});
    h.runUntilIdle();
    EXPECT_TRUE(h.overlays().showing(c.toast));
    EXPECT_EQ(screen->messageView()->button()->image(ui::ControlState::Normal)->name(), c.image);
    EXPECT_EQ(h.notifications().count(kNotificationRefreshFriendList), 1u);
    h.advance(1);
  }
  // The loop ends with the user not following, so this tap asks to follow again, and the refusal
  // must leave flag and icon in that state.
  ASSERT_TRUE(h.tap(screen->messageView()->button()));
  server.expect(kFollowPath).reply({{"result", 0}, {"msg", "失败"}});
  h.runUntilIdle();
  EXPECT_FALSE(screen->personModel()->isFans()) << "a refusal changes nothing";
  EXPECT_EQ(screen->messageView()->button()->image(ui::ControlState::Normal)->name(), "focus_on_2");
}

}  // namespace

/*
 * Drives the outgoing call screen with a fake VoIP manager, a recording application server and a
 * clock that the tests advance, and checks what the user sees, what is reported and which calls
 * are placed or released. A typical test opens a call, answers the profile and then the status-1
 * report, feeds in call events and lets time pass. That order matters, because dialling waits for
 * both answers. Events carry a call id, "c1" by default, and those of another call are ignored.
 * Report status 1 goes out at set-up, 2 during talk and 3 at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/AppDelegate.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/audio_player.h"
#include "tests/app/calls/calls_fixture.h"

namespace {

// The sounds played so far, by file name.
std::vector<std::string> soundsPlayed() {
  std::vector<std::string> played;
  for (const auto& entry : media::AudioPlayer::playLog()) {
    // Searching backwards from position 0 can match only at the very start, so this keeps the
    // entries that begin with "play " and skips the rest.
    if (entry.rfind("play ", 0) != 0) continue;
    const auto slash = entry.rfind('/');
    // The name runs from the last slash to the next space: "play /a/busy.wav 1" gives "busy.wav".
    // With no space after the slash, find returns npos and substr stops at the end of the entry.
    played.push_back(entry.substr(slash + 1, entry.find(' ', slash) - slash - 1));
  }
  return played;
}

using CallScreen = CallScreens;

TEST_F(CallScreen, DialsOnlyAfterTheProfileAndAnAcceptedSetUpReport) {
  auto call = openCall();
  EXPECT_EQ(statusLine(*call), "网络正在连接请稍后...");
  EXPECT_TRUE(call->functionAreaView()->isHidden());
  answerProfile();
  EXPECT_TRUE(voip->entries("make").empty()) << "not before the report's answer";
  const auto reports = server.sent(kCallStatusReportPath);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].param("from_user_id"), kSelf);
  EXPECT_EQ(reports[0].param("to_user_id"), kPartner);
  EXPECT_EQ(reports[0].param("kind"), "1");
  answerReport(1, accepted(2));
  EXPECT_EQ(voip->entries("make"), std::vector<std::string>{"make 0 700"});
  EXPECT_EQ(call->callid(), "c1");
  EXPECT_FALSE(call->functionAreaView()->isHidden());
  // The value comes from the reply's "seconds" field but counts minutes: the priced call below,
  // also allowed 2, runs until 02:00.
  EXPECT_EQ(call->allSeconds(), 2);
}

TEST_F(CallScreen, TheWarningBannerRestsOverTheBottomEdgeAndLeaves) {
  const std::string warning = "严谨传播色情反动等不良信息，违者封号";
  for (const bool random : {false, true}) {
    SCOPED_TRACE(random ? "random mode" : "normal mode");
    auto call = random ? openRandom() : openCall();
    auto texts = testkit::findAllIn(*call->view(), testkit::byText(warning));
    ASSERT_EQ(texts.size(), 1u);
    const double bottom = call->view()->bounds().height();
    // The text's superview is the banner itself. In a view 480 high it would start at y 450 and
    // end flush with the bottom edge.
    EXPECT_EQ(texts[0]->superview()->frame(), (ui::Rect{0, bottom - 30, 320, 30}));
    h.advance(3.3);
    EXPECT_TRUE(testkit::findAllIn(*call->view(), testkit::byText(warning), testkit::Visibility::All).empty());
  }
}

TEST_F(CallScreen, EventsOfTheCallMoveTheStatusLineAndOthersAreIgnored) {
  auto call = dialled();
  struct Case {
    uint32_t status;
    std::string line;
  };
  // Each event replaces the text of the one before, so the last case decides what the foreign
  // event below must leave standing.
  for (const Case& c : {Case{kVoIPCallProceeding, "呼叫中..."}, Case{kVoIPCallAlerting, "等待对方接听"},
                        Case{10, "呼叫被转移..."}}) {
    event(c.status);
    EXPECT_EQ(statusLine(*call), c.line);
    EXPECT_FALSE(call->handfreeButton()->isEnabled());
  }
  EXPECT_EQ(voip->entries("speaker").back(), "speaker 0") << "alerting turns the loudspeaker off";
  event(kVoIPCallAnswered, "other");
  EXPECT_EQ(statusLine(*call), "呼叫被转移...") << "another call's event";

  event(kVoIPCallAnswered);
  EXPECT_EQ(statusLine(*call), "00:01") << "the tick fires at once";
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());
  EXPECT_TRUE(call->handfreeButton()->isEnabled());
  EXPECT_EQ(reportStatuses(), (std::vector<std::string>{"1", "2"}));
  event(kVoIPCallAnswered);
  h.advance(1);
  // A second clock would also tick at once and then every second, so the line would already be
  // past 00:02 here.
  EXPECT_EQ(statusLine(*call), "00:02") << "a second answered event starts no second clock";
  h.advance(60);
  EXPECT_EQ(reportStatuses(), (std::vector<std::string>{"1", "2", "2", "2"})) << "one report a minute";
}

TEST_F(CallScreen, TheClockShowsHoursAfterAnHour) {
  // The price of 0 keeps this call alive. At the default price of 10, the same allowance of 2
  // minutes would end it at 02:01.
  auto call = dialled(2, 0);
  event(kVoIPCallAnswered);
  // The first tick comes at 0 s, so the line runs one second ahead of the time advanced: 58 s show
  // 00:59.
  h.advance(58);
  EXPECT_EQ(statusLine(*call), "00:59");
  h.advance(1);
  EXPECT_EQ(statusLine(*call), "01:00");
  // The line stands at 60 s, so 3539 more seconds bring it to 3599, the last value shown without
  // hours.
  h.advance(3599 - 60);
  EXPECT_EQ(statusLine(*call), "59:59");
  h.advance(1);
  EXPECT_EQ(statusLine(*call), "01:00:00");
  EXPECT_TRUE(call->isTicking()) << "a free partner's call runs on";
}

TEST(TalkTime, ADayStartsTheHoursAgain) {
  struct Case {
    TalkTime before;
    TalkTime after;
  };
  // The cases cover a plain step, the carry into minutes, the carry into hours and the wrap at
  // midnight, where the total falls from 86399 to 0 instead of growing to 86400.
  for (const Case& c : {Case{{0, 0, 58}, {0, 0, 59}}, Case{{0, 0, 59}, {0, 1, 0}}, Case{{0, 59, 59}, {1, 0, 0}},
                        Case{{23, 59, 59}, {0, 0, 0}}}) {
    const TalkTime next = nextTalkTime(c.before);
    EXPECT_EQ(next.hh * 3600 + next.mm * 60 + next.ss, c.after.hh * 3600 + c.after.mm * 60 + c.after.ss)
        << c.before.hh << ":" << c.before.mm << ":" << c.before.ss;
  }
}

TEST_F(CallScreen, APricedCallEndsAtTheTickAfterItsPaidMinutes) {
  // The call screens open the evaluation by class name, so the class has to be registered before
  // the call ends.
  foundation::ClassRegistry::add<calls_test::EvaluationVC>();
  auto call = dialled(2, 10);
  event(kVoIPCallAnswered);
  // Two paid minutes are 120 ticks. With the first at 0 s, tick 120 falls at 119 s and is still
  // paid; tick 121, one second later, ends the call.
  h.advance(119);
  EXPECT_EQ(statusLine(*call), "02:00");
  EXPECT_EQ(h.notifications().count(kNotificationShowAlertCoin), 0u);
  h.advance(1);
  EXPECT_EQ(h.notifications().count(kNotificationShowAlertCoin), 1u);
  EXPECT_EQ(statusLine(*call), "正在挂机...");
  EXPECT_EQ(voip->entries("release"), std::vector<std::string>{"release c1"});
  EXPECT_EQ(reportStatuses().back(), "3");
  EXPECT_EQ(call->mmInt() * 60 + call->ssInt(), 121) << "02:01";
  EXPECT_EQ(topName(), "EvaluationVC") << "talked, with a chat id, in normal mode";
}

TEST_F(CallScreen, NoCoinsForAMinuteShowTheCoinNoticeAndPlaceNoCall) {
  auto call = openCall();
  answerProfile();
  // The report is accepted, but it allows 0 minutes at a price of 10, so acceptance alone is not
  // enough to dial.
  answerReport(1, accepted(0));
  EXPECT_TRUE(voip->entries("make").empty());
  EXPECT_EQ(h.notifications().count(kNotificationShowAlertCoin), 1u);
  EXPECT_EQ(topName(), "ChatViewController");
}

TEST_F(CallScreen, RefusedReportsEndTheCallButARefusedEndReportEndsNothing) {
  auto call = dialled();
  event(kVoIPCallAnswered);
  answerReport(2, {{"result", 0}});
  EXPECT_TRUE(call->isTicking()) << "result 0 is ignored";
  // This brings the next status-2 report to answer. Only one of the two paid minutes has passed,
  // so the release below comes from the refusal and not from the allowance running out.
  h.advance(60);
  answerReport(2, {{"result", 5}, {"chat_id", "chat-2"}});
  EXPECT_EQ(voip->entries("release"), std::vector<std::string>{"release c1"});
  EXPECT_EQ(reportStatuses().back(), "3");
  EXPECT_EQ(call->chatID(), "chat-1") << "the first chat id stays";
  const size_t reports = reportStatuses().size();
  // Hanging up sends an end report, so if a refused end report hung up again, the two would
  // trigger each other endlessly.
  answerReport(3, {{"result", 5}});
  h.advance(5);
  EXPECT_EQ(reportStatuses().size(), reports) << "no hang-up and report loop";
  EXPECT_EQ(voip->entries("release").size(), 1u);
}

TEST_F(CallScreen, TheEvaluationOpensOnlyAfterTalkWithAChatId) {
  foundation::ClassRegistry::add<calls_test::EvaluationVC>();
  // Hung up before the answer: no talk time, back to the chat.
  auto call = dialled();
  // The evaluation class is registered at this point, so returning to the chat is the screen's own
  // decision and not the result of an unknown class name.
  h.tap(call->hangUpButton());
  h.advance(1);
  EXPECT_EQ(topName(), "ChatViewController");

  // Talked: the evaluation gets the partner and the chat id.
  call = dialled();
  event(kVoIPCallAnswered);
  h.advance(3);
  event(kVoIPCallReleased);
  h.advance(1);
  auto evaluation = std::dynamic_pointer_cast<calls_test::EvaluationVC>(stack->topViewController());
  ASSERT_TRUE(evaluation);
  EXPECT_EQ(evaluation->chatID, "chat-1");
  EXPECT_EQ(evaluation->partner, "Bobby");
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
}

TEST_F(CallScreen, FailuresShowTheirTextAndABusyLineWaitsForTheReleasedEvent) {
  auto call = dialled();
  event(kVoIPCallFailed, "c1", 175486);
  EXPECT_EQ(statusLine(*call), "您拨叫的用户正忙，请稍后再拨");
  h.advance(5);
  EXPECT_EQ(topName(), "VoipCallController") << "waits for the released event";
  event(kVoIPCallReleased);
  h.advance(1);
  EXPECT_EQ(topName(), "ChatViewController");

  call = dialled();
  event(kVoIPCallFailed, "c1", 175404);
  EXPECT_EQ(statusLine(*call), "对方不在线");
  // The manager's log spans both calls of this test, so only its growth is checked. The steps to
  // 0.4 s and 0.6 s enclose the 0.5 s delay.
  const size_t releases = voip->entries("release").size();
  h.advance(0.4);
  EXPECT_EQ(voip->entries("release").size(), releases);
  h.advance(0.2);
  EXPECT_EQ(voip->entries("release").size(), releases + 1) << "hung up 0.5 s later";
  EXPECT_EQ(topName(), "ChatViewController");
}

TEST_F(CallScreen, NoCallIdShowsTheUnreachableLook) {
  // The fake returns this value when asked to place the call, so it must be set before dialled()
  // answers the set-up report.
  voip->nextCallId = "";
  auto call = dialled();
  EXPECT_EQ(statusLine(*call), "对方不在线或网络不给力");
  EXPECT_FALSE(call->handfreeButton()->isEnabled());
  EXPECT_TRUE(call->hangUpButton()->isEnabled());
}

TEST_F(CallScreen, ASimulatedPartnerRingsAndTheXStopsTheBusyStep) {
  // The play log is static and outlives a single screen, so sounds played earlier would be counted
  // without this.
  media::AudioPlayer::clearPlayLog();
  // The dice picks the simulated outcome: 2 rings, while the 1 of the next test is busy at once.
  // It is set before the set-up report is accepted, when the outcome shows.
  VoipCallController::setSimulatedCallDice([] { return 2u; });
  auto call = openCall(1);
  answerProfile(1);
  answerReport(1, accepted(2));
  EXPECT_TRUE(voip->entries("make").empty()) << "a kind-1 partner is never called";
  EXPECT_EQ(statusLine(*call), "接入中请稍后");
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"ringback.wav"});
  h.advance(2);
  h.tap(call->navigationItem().leftBarButtonItem()->customView());
  EXPECT_EQ(reportStatuses().back(), "3") << "leaving before a call id exists still reports";
  h.advance(20);
  EXPECT_EQ(topName(), "ChatViewController");
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"ringback.wav"}) << "no busy tone after the X";
}

TEST_F(CallScreen, ASimulatedBusyLineHangsUpAfterNineSeconds) {
  media::AudioPlayer::clearPlayLog();
  VoipCallController::setSimulatedCallDice([] { return 1u; });
  auto call = openCall(1);
  answerProfile(1);
  answerReport(1, accepted(2));
  EXPECT_EQ(statusLine(*call), "您拨叫的用户正忙，请稍后再拨");
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"busy.wav"});
  h.advance(8.9);
  // topName() itself advances the clock by one transition, so this check looks at the stack
  // somewhat later than 8.9 s, and the next step counts on from there.
  EXPECT_EQ(topName(), "VoipCallController");
  h.advance(0.5);
  EXPECT_EQ(topName(), "ChatViewController");
  EXPECT_EQ(reportStatuses(), std::vector<std::string>{"1"}) << "a kind-1 hang-up sends no end report";
}

TEST_F(CallScreen, ALaterNetworkReportDoesNotPrepareOrDialASecondCall) {
  auto call = dialled();
  event(kVoIPCallAnswered);
  // Opening a screen on a cellular network raises an alert, and going on requests the profile.
  // Neither may happen again while a call exists, hence the counts of one below.
  net::Reachability::simulateStatus(net::ReachabilityStatus::ViaCellular);
  h.runUntilIdle();
  net::Reachability::simulateStatus(net::ReachabilityStatus::ViaWiFi);
  h.runUntilIdle();
  EXPECT_FALSE(h.alertShowing());
  EXPECT_EQ(server.sent(kFriendInfoPath).size(), 1u);
  EXPECT_EQ(voip->entries("make").size(), 1u);
  EXPECT_EQ(call->callid(), "c1");
  EXPECT_TRUE(call->isTicking());
}

TEST_F(CallScreen, OnAMobileNetworkTheCallWaitsForContinue) {
  // The status has to be set before opening, because the network check at opening decides whether
  // the user is asked first.
  net::Reachability::simulateStatus(net::ReachabilityStatus::ViaCellular);
  auto call = openCall();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), "当前是移动网络状态，确定要继续拨打电话吗？");
  EXPECT_TRUE(server.sent(kFriendInfoPath).empty());
  h.alert().click("继续");
  h.runUntilIdle();
  EXPECT_EQ(server.sent(kFriendInfoPath).size(), 1u);

  call = openCall();
  h.alert().click("再想想");
  h.runUntilIdle();
  // The first call's profile request was left unanswered and the second call never made one, so
  // the end report stands alone with no status 1 before it.
  EXPECT_EQ(reportStatuses(), std::vector<std::string>{"3"});
  EXPECT_EQ(topName(), "ChatViewController");
}

TEST_F(CallScreen, HandsFreeFlipsOnlyWhenTheLoudspeakerAnswers) {
  auto call = dialled();
  event(kVoIPCallAnswered);
  // The fake logs the request whatever it returns, so the log alone does not show success. The
  // result decides: -1 leaves flag and icon alone, 0 flips both.
  voip->speakerResult = -1;
  h.tap(call->handfreeButton());
  EXPECT_FALSE(call->isLouder());
  EXPECT_EQ(call->handfreeButton()->image(ui::ControlState::Normal)->name(), "hands_free");
  voip->speakerResult = 0;
  h.tap(call->handfreeButton());
  EXPECT_TRUE(call->isLouder());
  EXPECT_EQ(voip->entries("speaker").back(), "speaker 1");
  EXPECT_EQ(call->handfreeButton()->image(ui::ControlState::Normal)->name(), "hands_free_yes");
}

TEST_F(CallScreen, TheAppsTerminationHangsUp) {
  auto call = dialled();
  event(kVoIPCallAnswered);
  // The notification carries no call id; the screen releases the call it holds.
  foundation::NotificationCenter::defaultCenter().post(kNotificationHangUpCall);
  h.runUntilIdle();
  EXPECT_EQ(voip->entries("release"), std::vector<std::string>{"release c1"});
}

}  // namespace

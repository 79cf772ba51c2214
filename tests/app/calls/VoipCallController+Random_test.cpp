/*
 * Checks the random-call screen as it waits for a partner, gets matched, dials or accepts, and
 * then looks for the next one. openWaiting() reports the user as waiting and lets the server
 * accept that; answerMatch() then decides how a match request ends. Depending on the reply the
 * screen asks again later, dials itself, or waits for handOver() to deliver the partner's call.
 * Unlike an ordinary call, the screen stays open when a call ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/AppGeneral.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/notification_center.h"
#include "tests/app/calls/calls_fixture.h"

namespace {

class RandomCall : public CallScreens {
 protected:
  // Opens the random screen and lets the server accept the wait for random calls.
  std::shared_ptr<VoipCallController> openWaiting() {
    auto call = openRandom(2);
    auto& online = take(kOnlineStatePath, "online_kind", "2");
    // An EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(online);
    online.reply({{"result", 1}});
    h.runUntilIdle();
    return call;
  }
  // Answers the oldest match request.
  void answerMatch(const foundation::Value& reply) {
    auto& request = server.expect(kRandomPhonePath);
    ASSERT_TRUE(request) << "no match request";
    EXPECT_EQ(request.param("sex"), "2");
    request.reply(reply);
    h.runUntilIdle();
  }
  // With a queue length of 0 and a partner, the reply is a match; location and fromMe then settle
  // which side dials.
  static foundation::Value partner(double location, bool fromMe) {
    return {{"result", 1},
            {"queue_length", 0},
            {"from_me", fromMe},
            {"other_people", {{"user_id", 800}, {"location", location}}}};
  }
  size_t matchRequests() const { return server.sent(kRandomPhonePath).size(); }
  void handOver(const std::string& id, const std::string& caller = "800") {
    // The notification carries the id of the call to accept and the number of the caller.
    foundation::NotificationCenter::defaultCenter().post(kNotificationAcceptPhone,
                                                         foundation::Value{{"CALLID", id}, {"CALLNO", caller}});
    h.runUntilIdle();
  }
};

// A length of 3.7 is shown as 3. The next request goes out between 9.9 and 10.1 seconds after the
// answer, and a refusal keeps the same rhythm, so the search never stops by itself.
TEST_F(RandomCall, TheQueueTextCutsTheFractionAndAsksAgainTenSecondsLater) {
  auto call = openWaiting();
  EXPECT_EQ(statusLine(*call), "接入中……");
  answerMatch({{"result", 1}, {"queue_length", 3.7}});
  EXPECT_EQ(statusLine(*call), "前方排队人数：3人");
  h.advance(9.9);
  EXPECT_EQ(matchRequests(), 1u);
  h.advance(0.2);
  EXPECT_EQ(matchRequests(), 2u);
  answerMatch({{"result", 0}, {"msg", "稍后"}});
  h.advance(10);
  EXPECT_EQ(matchRequests(), 3u) << "a refusal asks again too";
}

// Either mark is enough to dial; with neither, the screen keeps polling and waits for the
// partner's call, so that the two do not dial each other.
TEST_F(RandomCall, LocationOrFromMeMakesThisSideDial) {
  struct Case {
    double location;
    bool fromMe;
    bool dials;
  };
  for (const Case& c : {Case{1, false, true}, Case{0, true, true}, Case{0, false, false}}) {
    SCOPED_TRACE(testing::Message() << "location " << c.location << " from_me " << c.fromMe);
    // The manager and its log outlive the round, so the calls of the round before must go.
    voip->log.clear();
    auto call = openWaiting();
    answerMatch(partner(c.location, c.fromMe));
    if (c.dials) {
      EXPECT_EQ(voip->entries("make"), std::vector<std::string>{"make 0 800"}) << "without waiting for the report";
      const auto report = server.sent(kCallStatusReportPath).back();
      EXPECT_EQ(report.param("status"), "1");
      EXPECT_EQ(report.param("kind"), "2");
      EXPECT_EQ(report.param("from_user_id"), kSelf);
      EXPECT_EQ(report.param("to_user_id"), "800");
    } else {
      EXPECT_TRUE(voip->entries("make").empty());
      EXPECT_EQ(statusLine(*call), "等待中……");
      EXPECT_TRUE(call->isPolling());
    }
    // Leaves the screen and lets it close, so that it does not go on asking during the next round.
    call->btnLeftClicked();
    h.advance(1);
  }
}

// The report names the caller first, so this side's own id comes second when it accepts. A
// repeated notification for the same id must not accept the call again.
TEST_F(RandomCall, APartnersCallIsAcceptedOnceAndReportedWithTheCallerFirst) {
  auto call = openWaiting();
  answerMatch(partner(0, false));
  handOver("c9");
  EXPECT_EQ(voip->entries("accept"), std::vector<std::string>{"accept c9"});
  EXPECT_EQ(call->status(), VoipCallController::kAcceptedRandomCall);
  // The speaker is checked a moment after the accept, not together with it.
  h.advance(0.1);
  EXPECT_EQ(voip->entries("speaker").back(), "speaker 1");
  const auto report = server.sent(kCallStatusReportPath).back();
  EXPECT_EQ(report.param("status"), "2");
  EXPECT_EQ(report.param("from_user_id"), "800");
  EXPECT_EQ(report.param("to_user_id"), kSelf);
  EXPECT_FALSE(call->isPolling());
  handOver("c9");
  h.advance(1);
  EXPECT_EQ(voip->entries("accept"), std::vector<std::string>{"accept c9"}) << "the same call is not accepted twice";
}

TEST_F(RandomCall, NoMatchRequestWhileBusyAndTheNextAfterTheCall) {
  auto call = openWaiting();
  answerMatch(partner(1, false));
  event(kVoIPCallAnswered);
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());
  // A direct request during a call must do nothing, and the 30 seconds show that no timer asks
  // either. The released event then sends the next request at once.
  call->getRandomPerson();
  h.advance(30);
  EXPECT_EQ(matchRequests(), 1u);
  EXPECT_FALSE(call->isPolling());
  event(kVoIPCallReleased);
  EXPECT_EQ(matchRequests(), 2u);
  EXPECT_EQ(topName(), "VoipCallController") << "the random screen stays";
}

// Five minutes at a price of 50 pass without a release, and after the call's end the random screen
// is still on top.
TEST_F(RandomCall, RandomCallsAreNeverCutOffAndNeverEvaluated) {
  auto call = openWaiting();
  answerMatch(partner(1, false));
  answerReport(1, accepted(0));
  EXPECT_EQ(h.notifications().count(kNotificationShowAlertCoin), 0u);
  event(kVoIPCallAnswered);
  answerProfile(0, 50, "800");
  h.advance(300);
  EXPECT_TRUE(call->isTicking());
  EXPECT_EQ(voip->entries("release").size(), 0u);
  event(kVoIPCallReleased);
  h.advance(1);
  EXPECT_EQ(topName(), "VoipCallController");
}

// A timeout, 175409, looks for the next partner at once, so its text has already given way to the
// waiting one. For a busy line, 175486, no new request goes out yet, or the released event that
// follows would cause a second one.
TEST_F(RandomCall, FailuresShowTheRandomTextsAndLookForTheNextPartner) {
  auto call = openWaiting();
  answerMatch(partner(1, false));
  event(kVoIPCallFailed, "c1", 175409);
  EXPECT_EQ(matchRequests(), 2u);
  EXPECT_EQ(statusLine(*call), "接入中……") << "the next match's waiting look";
  answerMatch(partner(1, false));
  event(kVoIPCallFailed, "c1", 175486);
  EXPECT_EQ(statusLine(*call), "接入中……");
  EXPECT_EQ(matchRequests(), 2u) << "a busy line waits for its released event";
}

// The current call is closed fully, with its release, a report of status 3 and the clock stopped,
// and the next match is asked for without leaving the screen.
TEST_F(RandomCall, ChangingPersonReleasesReportsAndMatchesAgain) {
  auto call = openWaiting();
  answerMatch(partner(1, false));
  event(kVoIPCallAnswered);
  answerProfile(0, 10, "800");
  h.tap(call->btnChangePerson());
  h.runUntilIdle();
  EXPECT_EQ(voip->entries("release"), std::vector<std::string>{"release c1"});
  EXPECT_EQ(reportStatuses().back(), "3");
  EXPECT_EQ(matchRequests(), 2u);
  EXPECT_FALSE(call->isTicking());
  EXPECT_FALSE(call->isReporting());
  EXPECT_EQ(topName(), "VoipCallController");
}

// Opening the screen reported kind 2; leaving must report kind 1, or the server would go on
// treating the user as waiting.
TEST_F(RandomCall, LeavingReportsOnlineKindOne) {
  auto call = openWaiting();
  call->btnLeftClicked();
  h.advance(1);
  const auto reports = server.sent(kOnlineStatePath);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().param("online_kind"), "1");
}

// The class is created by name and compared with a fresh base screen: the same background and
// number of subviews show that it adds no views of its own.
TEST_F(RandomCall, TheRandomCallScreenClassLoadsAsABaseScreen) {
  auto screen = foundation::ClassRegistry::create<ui::ViewController>("RandomCallViewController");
  ASSERT_TRUE(std::dynamic_pointer_cast<BaseViewController>(screen));
  auto base = foundation::make<BaseViewController>();
  h.showInNavigation(screen);
  EXPECT_EQ(screen->view()->backgroundColor(), base->view()->backgroundColor());
  EXPECT_EQ(screen->view()->subviews().size(), base->view()->subviews().size());
}

}  // namespace

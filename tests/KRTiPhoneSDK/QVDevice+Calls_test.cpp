/*
 * Plays call events into the qvslot functions and checks how the facade turns them into delegate
 * reports, tones, loudspeaker switches and entries in the call registry. A test places or receives
 * a call, fires a slot, lets the posted work run with settle and then reads the delegate's lists,
 * the player's log and the log of the fake call control. Longer waits, such as the one before a
 * delayed release, are made by moving the clock with advance. The registry and the running type in
 * QVShareData decide how later events are treated, so many tests end by checking that both were
 * cleared.
 */
#include <gtest/gtest.h>

#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/media/audio_player.h"
#include "platform/media/audio_session.h"
#include "tests/KRTiPhoneSDK/call_fixture.h"
#include "tests/servicecore/fakes/fake_services.h"

namespace {

using CallEvents = CallTest;

// Keeps just the status numbers, so a whole call compares as one list. In these tests 0 follows
// placing, 1 alerting, 4 the answer, 2 a failure and 11 the release.
std::vector<uint32_t> statuses(const std::vector<VoIPCall>& events) {
  std::vector<uint32_t> found;
  for (const VoIPCall& event : events) found.push_back(event.callStatus);
  return found;
}

TEST_F(CallEvents, AnOutgoingCallGoesThroughItsStatusesWithItsTones) {
  const std::string callId = placeCall();
  EXPECT_EQ(tones(), std::vector<std::string>{"play ringback.wav loops=-1"});
  EXPECT_EQ(media::AudioSession::shared().category(), media::AudioSession::Category::PlayAndRecord);
  EXPECT_TRUE(media::AudioSession::shared().speakerByDefault());
  qvslot::onCallAlerting(callId.c_str());
  settle();
  EXPECT_TRUE(facade().isPlayingSound()) << "a voice call keeps its ring-back until answered";
  qvslot::onCallAnswered(callId.c_str());
  settle();
  // A release with reason 0 is the normal end and gives status 11. The failure tests below pass
  // another reason and get status 2.
  qvslot::onCallReleased(callId.c_str(), 0);
  settle();

  EXPECT_EQ(statuses(delegate_->events), (std::vector<uint32_t>{0, 1, 4, 11}));
  EXPECT_EQ(delegate_->events.back().callee, "bob");
  // One stop is expected in all: the answer ends the ring-back, and the release neither stops it
  // again nor starts another tone.
  EXPECT_EQ(tones(), (std::vector<std::string>{"play ringback.wav loops=-1", "stop ringback.wav"}));
  EXPECT_EQ(callLog("call:setLoudSpeakerStatus"),
            (std::vector<std::string>{"call:setLoudSpeakerStatus(1)", "call:setLoudSpeakerStatus(0)"}));
  // The release has to forget the call and reset the running type, because a running type left
  // over changes how the next incoming call is handled.
  EXPECT_FALSE(QVShareData::sharedInstance()->getVoIPCallBackOfCallId(callId));
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningNothing);
}

TEST_F(CallEvents, TheRingBackOfACallToAVoIPNumberStopsAtAlerting) {
  // Placed with type 2, the call loses its ring-back at alerting, whereas the default call of the
  // test above keeps it until the answer.
  const std::string callId = placeCall(2);
  qvslot::onCallAlerting(callId.c_str());
  settle();
  EXPECT_FALSE(facade().isPlayingSound());
  EXPECT_EQ(statuses(delegate_->events), (std::vector<uint32_t>{0, 1}));
}

// A busy failure reports failed at once and released 14 s later, unless the call's own release
// comes first: either way the app hears of the release once.
TEST_F(CallEvents, ABusyFailureReleasesOnceAfterFourteenSecondsOrAtTheRealRelease) {
  const struct {
    const char* name;
    double realReleaseAt;  // seconds after the failure; 0: none
  } cases[] = {{"no real release", 0}, {"a real release after 5 s", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases run on one fixture, so the reports and tones of the first would otherwise be
    // counted in the second.
    delegate_->events.clear();
    media::AudioPlayer::clearPlayLog();
    const std::string callId = placeCall();
    qvslot::onCallReleased(callId.c_str(), 175486);
    settle();
    // Only the failure has been reported so far. The check is fatal because the next line reads
    // the last event.
    ASSERT_EQ(statuses(delegate_->events), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(delegate_->events.back().reason, 175486);
    EXPECT_EQ(tones(), (std::vector<std::string>{"play ringback.wav loops=-1", "stop ringback.wav",
                                                 "play busy.wav loops=1"}));
    // Events of unregistered calls are dropped, so the call has to stay registered for its real
    // release to be recognised.
    EXPECT_TRUE(QVShareData::sharedInstance()->getVoIPCallBackOfCallId(callId)) << "kept for its release";
    if (c.realReleaseAt > 0) {
      h().advance(c.realReleaseAt);
      EXPECT_EQ(statuses(delegate_->events).size(), 2u);
      qvslot::onCallReleased(callId.c_str(), 0);
      settle();
    }
    // Brings both cases to 13.9 s after the failure: 13.9 s in one step, or 5 s and then 8.9 s.
    // The count is checked in the first case alone, since the real release has already added its
    // status in the second.
    h().advance(13.9 - c.realReleaseAt);
    if (c.realReleaseAt == 0) {
      EXPECT_EQ(statuses(delegate_->events).size(), 2u) << "not before 14 s";
    }
    // Goes well past the 14 s mark. If the early release left the delayed one active, 11 would
    // appear twice in the list.
    h().advance(30);
    EXPECT_EQ(statuses(delegate_->events), (std::vector<uint32_t>{0, 2, 11}));
    EXPECT_EQ(tones().back(), "stop busy.wav");
    EXPECT_FALSE(QVShareData::sharedInstance()->getVoIPCallBackOfCallId(callId));
  }
}

TEST_F(CallEvents, OtherFailuresEndTheCallAtOnce) {
  const std::string callId = placeCall();
  // Set by hand so that the reset checked below is a visible change.
  QVShareData::sharedInstance()->setRunningType(kQVRunningCall);
  qvslot::onCallReleased(callId.c_str(), 175408);
  settle();
  EXPECT_EQ(statuses(delegate_->events), (std::vector<uint32_t>{0, 2}));
  EXPECT_FALSE(QVShareData::sharedInstance()->getVoIPCallBackOfCallId(callId));
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningNothing);
  // Passes the 14 s of a busy failure to show that this reason brings no delayed release. The last
  // tone is still the end of the ring-back, so no busy tone was played.
  h().advance(20);
  EXPECT_EQ(delegate_->events.size(), 2u);
  EXPECT_EQ(tones().back(), "stop ringback.wav");
}

TEST_F(CallEvents, EventsOfUnknownCallsAreDropped) {
  QVShareData::sharedInstance()->setRunningType(kQVRunningCall);
  // The three slots share one signature, so a single loop can call them through a function
  // pointer.
  for (auto* event : {qvslot::onCallProceeding, qvslot::onCallAlerting, qvslot::onCallAnswered}) event("ghost");
  qvslot::onCallReleased("ghost", 0);
  settle();
  EXPECT_TRUE(delegate_->events.empty());
  // Set again so that the failure is checked on its own, whatever the release before it did to the
  // running type. The type is reset even though nobody knows the call.
  QVShareData::sharedInstance()->setRunningType(kQVRunningCall);
  qvslot::onCallReleased("ghost", 175486);
  settle();
  EXPECT_TRUE(delegate_->events.empty());
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningNothing);
}

TEST_F(CallEvents, AnIncomingCallRingsAndIsReportedWithItsCallerData) {
  // The user data is a list of key=value pairs, each closed by a semicolon. A repeated key keeps
  // its first value, so the name is Ann and not Eve.
  FakeCallControl::script.userData = "tel=13800138000;nickname=Ann;nickname=Eve;";
  qvslot::onIncomingCallReceived(1, "in-1", "carol");
  settle();
  // The caller's data is read before the call is alerted, and the loudspeaker follows last.
  EXPECT_EQ(callLog(), (std::vector<std::string>{"call:getUserData(2)", "call:alertingCall(in-1)",
                                                 "call:setLoudSpeakerStatus(1)"}));
  EXPECT_EQ(delegate_->incoming, std::vector<std::string>{"in-1|carol|13800138000|Ann|1"}) << "the first name counts";
  EXPECT_EQ(tones(), std::vector<std::string>{"play ring.wav loops=-1"});
  const auto call = QVVoIPManagerImplement::registeredCall("in-1");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->callStatus, kVoIPCallIncoming);
  EXPECT_EQ(call->callDirect, 1u);
  EXPECT_EQ(call->caller, "carol");
  EXPECT_TRUE(delegate_->events.empty()) << "an incoming call is offered, not reported";

  // Without user data the call is still offered, with empty number and name fields, as in
  // "in-2|dave|||0". The missing ring file adds nothing to the play log and does not hold the call
  // back.
  FakeCallControl::script.userData = "";
  delegate_->ringPath = sdkBundle() + "/missing.wav";
  qvslot::onIncomingCallReceived(0, "in-2", "dave");
  settle();
  EXPECT_EQ(delegate_->incoming.back(), "in-2|dave|||0");
  EXPECT_EQ(tones(), std::vector<std::string>{"play ring.wav loops=-1"}) << "the app's ring does not exist";
}

TEST_F(CallEvents, AnIncomingCallDuringAMeetingOnlyGetsItsRingingAnswer) {
  // A running meeting keeps the call from the app: it is alerted towards the core but not offered,
  // rung, registered or put on the loudspeaker.
  QVShareData::sharedInstance()->setRunningType(kQVRunningMeeting);
  FakeCallControl::script.userData = "tel=1;nickname=Ann;";
  qvslot::onIncomingCallReceived(0, "in-1", "carol");
  settle();
  EXPECT_EQ(callLog(), (std::vector<std::string>{"call:getUserData(2)", "call:alertingCall(in-1)"}));
  EXPECT_TRUE(delegate_->incoming.empty());
  EXPECT_TRUE(tones().empty());
  EXPECT_FALSE(QVShareData::sharedInstance()->getVoIPCallBackOfCallId("in-1"));
}

TEST_F(CallEvents, AMeetingInvitationGoesToTheMeetingDelegateWithItsData) {
  // The confid key turns a call into a meeting invitation. The name is dpname unless that is
  // missing or empty, then nickname. The meeting type is conftype if given, so row one gives 2
  // despite call type 0. Without it, call type 1 gives 2 and call type 0 gives 1.
  const struct {
    const char* userData;
    int32_t callType;
    const char* name;
    int64_t meetingType;
  } cases[] = {
      {"tel=5;nickname=Ann;confid=m-1;conftype=2;dpname=Bo;", 0, "Bo", 2},
      {"tel=5;nickname=Ann;confid=m-1;", 1, "Ann", 2},
      {"confid=m-1;nickname=Ann;dpname=;", 0, "Ann", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userData);
    delegate_->meetingCalls.clear();
    FakeCallControl::script.userData = c.userData;
    qvslot::onIncomingCallReceived(c.callType, "in-m", "carol");
    settle();
    EXPECT_TRUE(delegate_->incoming.empty());
    ASSERT_EQ(delegate_->meetingCalls.size(), 1u);
    const foundation::Value& data = delegate_->meetingCalls[0];
    EXPECT_EQ(data[kQVMeetingCallerAccount], "carol");
    EXPECT_EQ(data[kQVMeetingCallerName], c.name);
    EXPECT_EQ(data[kQVMeetingCallerConfId], "m-1");
    EXPECT_EQ(data[kQVMeetingCallerConfType], c.meetingType);
    EXPECT_TRUE(facade().isPlayingSound());
  }
}

TEST_F(CallEvents, WithoutADelegateCallsStillAdvanceButNothingRings) {
  facade().setDelegate({});
  qvslot::onIncomingCallReceived(0, "in-1", "carol");
  settle();
  EXPECT_EQ(callLog("call:alertingCall"), std::vector<std::string>{"call:alertingCall(in-1)"});
  EXPECT_TRUE(QVShareData::sharedInstance()->getVoIPCallBackOfCallId("in-1"));
  EXPECT_TRUE(tones().empty());
  // With a delegate this reason keeps the call registered for its later release. Without one the
  // call is gone as soon as the posted work has run.
  qvslot::onCallReleased("in-1", 175486);
  settle();
  EXPECT_FALSE(QVShareData::sharedInstance()->getVoIPCallBackOfCallId("in-1"));
}

TEST_F(CallEvents, DigitsSwitchesAndVideoSizesReachTheDelegate) {
  qvslot::call_dtmfReceived("c1", '7');
  qvslot::onSwitchCallMediaTypeRequest("c1", 1);
  qvslot::onSwitchCallMediaTypeResponse("c1", 0);
  qvslot::onRemoteVideoRatio("conf-1", 640, 480, true, nullptr);
  settle();
  // The null last argument of the ratio event arrives as an empty text, which leaves the two
  // spaces after conf-1. The delegate gets the flag before the width and height.
  const std::vector<std::string> expected = {"dtmf c1 7", "switch request c1 1", "switch response c1 0",
                                             "ratio conf-1  1 640 480"};
  EXPECT_EQ(delegate_->others, expected);
}

TEST_F(CallEvents, AnAnsweredMeetingCallFinishesTheJoinWith200AndIsNotReportedAsACall) {
  std::vector<std::pair<int64_t, std::string>> answers;
  meetings().joinMeeting("room-1", kQVMeetingVoice, "", [&](const QVError& error, const std::any& number) {
    answers.emplace_back(error.errorCode(), qvValueOr<std::string>(number));
  });
  // The join runs as a call of its own, and this id lets the call slots find the meeting it
  // belongs to.
  const std::string callId = meetings().curCallingMeetingId();
  ASSERT_FALSE(callId.empty());
  qvslot::onCallProceeding(callId.c_str());
  qvslot::onCallAnswered(callId.c_str());
  settle();
  EXPECT_EQ(callLog("call:setLoudSpeakerStatus"), std::vector<std::string>{"call:setLoudSpeakerStatus(1)"});
  // The answer does not finish the join at once. The completion comes half a second later on the
  // virtual clock.
  EXPECT_TRUE(answers.empty());
  h().advance(0.5);
  EXPECT_EQ(answers, (std::vector<std::pair<int64_t, std::string>>{{200, "room-1"}}));
  // The release ends the meeting without calling the join's completion a second time and without a
  // call report to the delegate.
  qvslot::onCallReleased(callId.c_str(), 0);
  settle();
  EXPECT_TRUE(delegate_->events.empty());
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningNothing);
}

}  // namespace

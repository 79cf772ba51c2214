/*
 * Drives the call manager against a scripted core. The tests place, accept and end calls through
 * voip(), play the core's reports through the qvslot functions, and then check the requests the
 * core received, the tones, the delegate's events and the call records. Reports are followed by
 * settle() before their effects are checked, and timed effects by h().advance(). A released call
 * keeps its record until the core reports the release or a bounded wait runs out, and several
 * tests depend on that. Logs, events and scripted state outlive a loop round, so the loops clear
 * or restore what the next round relies on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"
#include "platform/media/camera.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/KRTiPhoneSDK/call_fixture.h"
#include "tests/servicecore/fakes/fake_services.h"

namespace {

using VoIPManager = CallTest;

// all_of is true for an empty range, so the empty text is ruled out first; otherwise a missing id
// would pass as a number.
bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST(VoIPManagerRefusal, VoiceAndVideoComeFromTheCoreVersionAndAMeetingTakesTheLine) {
  // Type 0 needs voice=true and type 1 needs video=true; a version string without these flags
  // supports neither. The last row has both flags off and still gets the busy code, so a running
  // meeting is checked before the flags.
  const struct {
    const char* version;
    int64_t type;
    uint64_t running;
    int64_t refusal;
  } cases[] = {
      {"5.2#iOS#arm#voice=true#video=true#d", 1, 0, 0},
      {"5.2#iOS#arm#voice=true#video=false#d", 1, 0, kQVErrorCallNotSupported},
      {"5.2#iOS#arm#voice=true#video=false#d", 0, 0, 0},
      {"5.2#iOS#arm#voice=false#video=true#d", 0, 0, kQVErrorCallNotSupported},
      {"5.2#iOS", 0, 0, kQVErrorCallNotSupported},
      {"5.2#iOS#arm#voice=true#video=true#d", 0, 1, 0},
      {"5.2#iOS#arm#voice=false#video=false#d", 1, 2, kQVErrorLineBusy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(QVVoIPManagerImplement::refusalOfNewCall(c.version, c.type, c.running), c.refusal);
  }
}

TEST_F(VoIPManager, ACallDuringAMeetingGetsATimeStampIdAndAFailedEventHalfASecondLater) {
  QVShareData::sharedInstance()->setRunningType(kQVRunningMeeting);
  const std::string callId = voip().makeCallWithType(1, "bob");
  // Calls the core places get ids like "QV1@" here, so an id of digits alone shows that this one
  // was made without it.
  EXPECT_TRUE(allDigits(callId)) << callId;
  EXPECT_TRUE(callLog().empty()) << "the core is not asked";
  // The two steps of 0.49 and 0.01 pin the delay to half a second. The caller therefore has the
  // returned id in hand before the failed event that names it arrives.
  h().advance(0.49);
  EXPECT_TRUE(delegate_->events.empty());
  h().advance(0.01);
  ASSERT_EQ(delegate_->events.size(), 1u);
  const VoIPCall& failed = delegate_->events[0];
  EXPECT_EQ(failed.callID, callId);
  EXPECT_EQ(failed.callStatus, kVoIPCallFailed);
  EXPECT_EQ(failed.callDirect, 0u);
  EXPECT_EQ(failed.callType, 1);
  EXPECT_EQ(failed.callee, "bob");
  EXPECT_EQ(failed.reason, kQVErrorLineBusy);
  // A refused call leaves no record behind, so the event itself must carry all the app needs to
  // know of it.
  EXPECT_FALSE(QVShareData::sharedInstance()->getVoIPCallBackOfCallId(callId));
}

TEST_F(VoIPManager, TheInviteCarriesOwnNumberAndNameWithoutItemSeparators) {
  voip().makeCallWithType(0, "bob");
  // The user data is a list of key=value items closed by ";". A ";" or "=" inside the name would
  // read as a further item, so "Ann;x=1" is sent as "Annx1".
  voip().setVoipCallUserInfo({std::nullopt, std::string("Ann;x=1")});
  voip().makeCallWithType(0, "bob");
  voip().setSelfPhoneNumber(std::string("13800138000"));
  voip().setSelfName(std::string("安娜"));
  voip().makeCallWithType(1, "carol");
  // With no user info set, both values are blank; an info without a number writes the text
  // "(null)". The user data goes to the core ahead of each makeCall, because the invite takes it
  // along.
  const std::vector<std::string> expected = {
      "call:setUserData(2,tel=;nickname=;)",           "call:makeCall(QV1@,0,bob)",
      "call:setUserData(2,tel=(null);nickname=Annx1;)", "call:makeCall(QV2@,0,bob)",
      "call:setUserData(2,tel=13800138000;nickname=安娜;)", "call:makeCall(QV3@,1,carol)",
  };
  EXPECT_EQ(callLog(), expected);
  const auto placed = QVVoIPManagerImplement::registeredCall("QV3@");
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->callee, "carol");
  EXPECT_EQ(placed->callType, 1);
}

TEST_F(VoIPManager, ReleaseReasonsOtherThanBusyBecomeTheDefault) {
  // Just the two busy codes, 486 and 175486, go through as given; 404 and 0 turn into 175603,
  // which also stands for itself.
  const struct {
    int64_t given;
    int64_t sent;
  } cases[] = {{404, 175603}, {486, 486}, {175486, 175486}, {0, 175603}, {175603, 175603}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string callId = voip().makeCallWithType(0, "bob");
    ServiceLog::clear();
    EXPECT_EQ(voip().rejectCall(callId, c.given), 0);
    EXPECT_EQ(voip().releaseCallAndReason(callId, c.given), 0);
    // The same line is expected twice: rejectCall and releaseCallAndReason map the reason alike,
    // and the second still reaches the core although the first has already marked the call
    // released.
    const std::vector<std::string> expected = {"call:releaseCall(" + callId + "," + std::to_string(c.sent) + ")",
                                               "call:releaseCall(" + callId + "," + std::to_string(c.sent) + ")"};
    EXPECT_EQ(callLog("call:releaseCall"), expected);
    const auto kept = QVVoIPManagerImplement::registeredCall(callId);
    ASSERT_TRUE(kept) << "kept for the core's release report";
    EXPECT_EQ(kept->callStatus, kVoIPCallReleased);
  }
}

// A call the app released keeps its record until the core reports the release: the report, and
// any event of the call still on its way, end that call quietly instead of being taken for the
// call that runs now (its tone, its running type) or lost.
TEST_F(VoIPManager, TheCoresLateReportOfAReleasedCallLeavesTheNextCallAlone) {
  const struct {
    const char* name;
    int32_t reason;  // of the core's release report
  } cases[] = {{"released", 0}, {"failed", 175603}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = placeCall();
    EXPECT_EQ(voip().releaseCall(first), 0);
    qvslot::onCallAnswered(first.c_str());  // answered while our release was on its way
    settle();
    // The late answer must not reach the app as an answered event. The list may also be empty,
    // since a release by the app need not produce an event.
    EXPECT_TRUE(delegate_->events.empty() || delegate_->events.back().callStatus != kVoIPCallAnswered);

    qvslot::onIncomingCallReceived(0, "in-1", "carol");
    settle();
    // Accepting makes a call the running type, which the late report about the first call must
    // leave in place.
    ASSERT_EQ(voip().acceptCallWithType("in-1", 0), 0);
    qvslot::onCallAnswered("in-1");
    const std::string second = placeCall();  // its ring-back plays
    // Both counts are taken after the second call has started its ring-back, so whatever the late
    // report adds or stops shows up as a difference.
    const size_t eventsBefore = delegate_->events.size();
    const size_t tonesBefore = tones().size();

    qvslot::onCallReleased(first.c_str(), c.reason);
    settle();
    EXPECT_FALSE(QVShareData::sharedInstance()->getVoIPCallBackOfCallId(first)) << "ended by the report";
    EXPECT_EQ(delegate_->events.size(), eventsBefore) << "the app ended it itself";
    EXPECT_EQ(tones().size(), tonesBefore) << "the next call's tone plays on";
    EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningCall);
    EXPECT_TRUE(QVVoIPManagerImplement::registeredCall("in-1"));
    EXPECT_TRUE(QVVoIPManagerImplement::registeredCall(second));

    voip().releaseCall("in-1");
    voip().releaseCall(second);
    // The core never reports these two releases, so their records go when the wait runs out.
    // Without this step they would still be there in the next round.
    h().advance(kReleaseReportWaitSeconds);
    delegate_->events.clear();
  }
}

// In the background a call keeps its link while it records; once the app itself ends it (the coin
// cut-off does), the link goes as after any other call, whichever way the end is reported.
TEST_F(VoIPManager, ACallTheAppEndsInTheBackgroundLetsTheLinkGo) {
  const struct {
    const char* name;
    std::optional<int32_t> reportedReason;  // none: the core never reports
  } cases[] = {{"released", 0}, {"failed", 175603}, {"never reported", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous round ended with the link off, and the check after entering the background
    // needs it on beforehand.
    linkEnabled.store(true);
    const std::string callId = placeCall();
    FakeCallControl::script.recording = true;
    h().enterBackground();
    ASSERT_TRUE(linkEnabled.load()) << "a call that records keeps the link";
    // Recording stops before the release, so that it no longer gives a reason to keep the link
    // when the call ends.
    FakeCallControl::script.recording = false;
    voip().releaseCall(callId);
    if (c.reportedReason) {
      qvslot::onCallReleased(callId.c_str(), *c.reportedReason);
      settle();
    } else {
      // With no report to react to, the end of the wait is what has to let the link go.
      h().advance(kReleaseReportWaitSeconds);
    }
    EXPECT_FALSE(linkEnabled.load());
    // Back to the foreground, so that the next round's enterBackground is a real change of state
    // again.
    ui::Application::shared().enterForeground();
    settle();
  }
}

TEST_F(VoIPManager, AReleasedCallTheCoreNeverReportsIsForgottenAfterABoundedWait) {
  const std::string callId = placeCall();
  voip().releaseCall(callId);
  // A tenth of a second before the limit the record is still there, and the next tenth removes it,
  // which pins both ends of the wait.
  h().advance(kReleaseReportWaitSeconds - 0.1);
  EXPECT_TRUE(QVVoIPManagerImplement::registeredCall(callId));
  h().advance(0.1);
  EXPECT_FALSE(QVShareData::sharedInstance()->getVoIPCallBackOfCallId(callId));
}

TEST_F(VoIPManager, UnregisteredCallsAreNotAnsweredRejectedOrDialledButCanBeReleased) {
  EXPECT_EQ(voip().acceptCall("nobody"), kQVCallNotRegistered);
  EXPECT_EQ(voip().acceptCallWithType("nobody", 1), kQVCallNotRegistered);
  EXPECT_EQ(voip().rejectCall("nobody", 486), kQVCallNotRegistered);
  EXPECT_EQ(voip().sendDTMF("nobody", "1"), kQVCallNotRegistered);
  EXPECT_TRUE(callLog().empty());
  // Release is the exception: the unknown id still goes to the core, with the default reason, and
  // the app gets 0 instead of the not-registered code.
  EXPECT_EQ(voip().releaseCall("nobody"), 0);
  EXPECT_EQ(callLog(), std::vector<std::string>{"call:releaseCall(nobody,175603)"});
}

TEST_F(VoIPManager, AnsweringStopsTheRingAndMarksTheCallRunning) {
  FakeCallControl::script.userData = "tel=1;nickname=Bo;";
  qvslot::onIncomingCallReceived(0, "in-1", "carol");
  settle();
  ASSERT_EQ(tones(), std::vector<std::string>{"play ring.wav loops=-1"});
  // An accept with an unknown id fails, yet it silences the ring of the call that is really coming
  // in.
  EXPECT_EQ(voip().acceptCallWithType("other", 0), kQVCallNotRegistered);
  EXPECT_EQ(tones().back(), "stop ring.wav") << "the ring stops before the check";

  ServiceLog::clear();
  EXPECT_EQ(voip().acceptCallWithType("in-1", 1), 0);
  // The core is told of the alerting before the accept. The type passed on is the 1 given here,
  // not the 0 the call came in with.
  EXPECT_EQ(callLog(), (std::vector<std::string>{"call:alertingCall(in-1)", "call:acceptCall(in-1,1)"}));
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningCall);

  // The record of "in-1" stays, but the running type now says meeting: accepting is refused as
  // busy, and digits are refused with the not-registered code. Setting the type back to call is
  // enough for digits to go out again.
  QVShareData::sharedInstance()->setRunningType(kQVRunningMeeting);
  EXPECT_EQ(voip().acceptCall("in-1"), kQVErrorLineBusy);
  EXPECT_EQ(voip().sendDTMF("in-1", "12"), kQVCallNotRegistered);
  QVShareData::sharedInstance()->setRunningType(kQVRunningCall);
  ServiceLog::clear();
  // sendDTMF hands back the core's own result, so callers see a failure of the core here.
  EXPECT_EQ(voip().sendDTMF("in-1", "12"), FakeCallControl::kResult);
  EXPECT_EQ(callLog(), std::vector<std::string>{"call:sendDTMF(in-1,1)"}) << "only the first digit";
}

TEST_F(VoIPManager, ACallBackWithoutBothSidesFailsOnceHalfASecondLater) {
  std::vector<QVError> answers;
  std::vector<QVCallBackEntity> entities;
  // With dest left empty the request cannot be made, but the completion still runs later, and with
  // the entity it was given.
  QVCallBackEntity entity;
  entity.src = "alice";
  voip().makeCallback(entity, [&](const QVError& error, const QVCallBackEntity& back) {
    answers.push_back(error);
    entities.push_back(back);
  });
  h().advance(0.4);
  EXPECT_TRUE(answers.empty());
  // Going a full second further, well past the half second, would also bring out a second answer
  // if there were one.
  h().advance(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], QVError(170002, "主叫或被叫为空"));
  EXPECT_EQ(entities[0].src, "alice");
}

TEST_F(VoIPManager, ACallBackAnswerReachesItsCompletionWithTheEntity) {
  logInThroughCore();
  std::vector<int64_t> codes;
  std::string dest;
  QVCallBackEntity entity{"alice", "bob", "", ""};
  voip().makeCallback(entity, [&](const QVError& error, const QVCallBackEntity& back) {
    codes.push_back(error.errorCode());
    dest = back.dest;
  });
  // makeCallback does not return the client number, so the test looks for the first number with a
  // record. The bound of 100 keeps the search from running forever when nothing was registered;
  // the assertion then reports it.
  uint32_t clientNo = 1;
  while (clientNo < 100 && !QVShareData::sharedInstance()->getCallbackOfClientNo(clientNo)) ++clientNo;
  ASSERT_LT(clientNo, 100u) << "the request waits under its number";
  qvslot::onMakeCallBack(clientNo, 200);
  settle();
  ASSERT_EQ(codes, std::vector<int64_t>{200});
  EXPECT_EQ(dest, "bob");
  // The first answer used up the record, so a repeated report under the same number finds no
  // completion to run.
  qvslot::onMakeCallBack(clientNo, 200);
  settle();
  EXPECT_EQ(codes.size(), 1u) << "answered once";
}

TEST_F(VoIPManager, AVideoCallWarnsOfARefusedCameraOnlyWhenTheSwitchIsOnAndGoesOnAnyway) {
  using Authorization = media::Camera::Authorization;
  // An alert needs the switch on, a video call and a camera that is refused. userGrants matters
  // just for NotDetermined, where the user is asked: the restricted and denied rows have it true
  // and warn all the same.
  const struct {
    const char* name;
    bool warn;
    int64_t callType;
    Authorization state;
    bool userGrants;
    bool alert;
  } cases[] = {
      {"switch off, denied", false, 1, Authorization::Denied, false, false},
      {"voice call, denied", true, 0, Authorization::Denied, false, false},
      {"authorised", true, 1, Authorization::Authorized, true, false},
      {"restricted", true, 1, Authorization::Restricted, true, true},
      {"denied", true, 1, Authorization::Denied, true, true},
      {"asked and granted", true, 1, Authorization::NotDetermined, true, false},
      {"asked and refused", true, 1, Authorization::NotDetermined, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Alerts from the previous round would otherwise still count as visible and spoil the count
    // below.
    ui::AlertView::resetForTest();
    media::Camera::setAuthorizationForTest(c.state, c.userGrants);
    QVShareData::sharedInstance()->setIsDisplayAuthWarn(c.warn);
    ServiceLog::clear();
    voip().makeCallWithType(c.callType, "bob");
    settle();
    EXPECT_EQ(callLog("call:makeCall").size(), 1u) << "the call goes on";
    const auto alerts = ui::AlertView::visibleAlerts();
    // This has to be an assertion that stops the test, because alerts[0] is read next and would be
    // out of range in an empty list.
    ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
    if (c.alert) {
      EXPECT_EQ(alerts[0]->title(), "无法使用相机");
      EXPECT_EQ(alerts[0]->message(), "请在“设置-隐私-相机”选项中允许【Velqo】访问你的相机");
      EXPECT_EQ(alerts[0]->buttonTitle(0), "确定");
    }
  }
}

}  // namespace

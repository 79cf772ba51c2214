// Whole calls through the state handlers: the signalling each side sends, the reports to the
// client, the state timers and release reasons, and the media sequences asked of the engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "servicecore/source/call/CallMsg.h"
#include "tests/servicecore/source/call/call_flow_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// The order is part of the expectation. The voice call compares the whole list; the video call
// uses the first seven lines and the last three separately, with its video lines in between. Port
// 40000 is the default of ReceiveWithSdp, and 40001 is the port after it.
const Lines kTalkingVoiceStart = {
    "VoEBase::SetDtmfCb(0,cb)",
    "VoEBase::SetMediaTimeoutCb(0,cb)",
    "VoEBase::SetNetworkType(0,0)",
    "VoECodec::SetSendCodec(0,PCMU,0)",
    "VoECodec::SetRecPayloadType(0,PCMU,0)",
    "VoEBase::SetSendDestination(0,40000,127.0.0.1,-1,40001)",
    "VoECodec::SetVADStatus(0,0,3,0)",
    "VoEBase::StartReceive(0)",
    "VoEBase::StartSend(0)",
    "VoEBase::StartPlayout(0)"};

TEST_F(CallFlowTest, OutgoingVoiceCallSendsItsEventsInOrder) {
  machine_->makeCall("out", 0, "8002");
  Run();
  // The invite carries a description, so the channel and the local port checked next must be
  // obtained before it is sent.
  EXPECT_EQ(Sent(), Lines{"15 0 sdp"});
  EXPECT_EQ(TakeCalls(), (Lines{"VoEBase::CreateChannel()", "VoENetwork::SetPacketTimeoutNotification(0,1,20)",
                                "VoEBase::SetLocalReceiver(0,7078,7079,null,null)"}));
  EXPECT_EQ(StateOf("out"), "stOutSendInviteWaitCTAlerting");

  Receive(CallMsg_ProtoBuf_180Ring, "out");
  EXPECT_EQ(TakeReports(), (Lines{"proceeding out", "alerting out"}));
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(TakeCalls().empty()) << "nothing starts before the answer";

  ReceiveWithSdp(CallMsg_ProtoBuf_200OK, "out", false);
  // The 21 acknowledges the answer. Only now is media started, with the address and codec taken
  // from the peer's description.
  EXPECT_EQ(Sent(), Lines{"21 0"});
  EXPECT_EQ(TakeCalls(), kTalkingVoiceStart);
  EXPECT_EQ(TakeReports(), Lines{"answered out"});
  EXPECT_EQ(machine_->getCurrentCall(), std::string("out"));

  machine_->releaseCall("out", 0);
  Run();
  EXPECT_EQ(Sent(), Lines{"22 0"});
  EXPECT_EQ(TakeCalls(), (Lines{"VoEBase::StopPlayout(0)", "VoEBase::StopSend(0)", "VoEBase::StopListen(0)",
                                "VoEBase::DeleteChannel(0)"}));
  EXPECT_EQ(TakeReports(), Lines{"released out 0"});
  // The client is done with the call at once: it is no longer current and its channel is gone. The
  // session itself stays until the peer answers the 22, so that the late 200 still finds its call.
  EXPECT_EQ(machine_->getCurrentCall(), nullptr);
  EXPECT_EQ(StateOf("out"), "stContinueWaitBye200");
  Receive(CallMsg_ProtoBuf_200OK, "out");
  EXPECT_EQ(StateOf("out"), "");
  EXPECT_TRUE(Sent().empty());
}

TEST_F(CallFlowTest, IncomingVideoCallSendsItsEventsInOrderAndStartsMediaOnTheAck) {
  ReceiveWithSdp(CallMsg_ProtoBuf_Invite, "in", true);
  EXPECT_EQ(Sent(), Lines{"16 0"});
  // The 1 marks a video call, and 8001 is the number that ReceiveSdp stores in m_Called.
  EXPECT_EQ(TakeReports(), Lines{"incoming in 1 8001"});
  EXPECT_TRUE(TakeCalls().empty()) << "no media before the user accepts";

  machine_->alertingCall("in");
  Run();
  EXPECT_EQ(Sent(), Lines{"17 0"});
  machine_->acceptCall("in", 1);
  Run();
  // Accepting sends the answer with the description and already starts the camera into the local
  // view. Sending and playing wait for the acknowledgement.
  EXPECT_EQ(Sent(), Lines{"19 0 sdp"});
  EXPECT_EQ(TakeCalls(),
            (Lines{"VoEBase::CreateChannel()", "VoENetwork::SetPacketTimeoutNotification(0,1,20)",
                   "VoEBase::SetLocalReceiver(0,7078,7079,null,null)", "ViEBase::CreateChannel()",
                   "ViENetwork::SetLocalReceiver(0,9078,9079,null)",
                   "ViECapture::AllocateCaptureDevice(front-id,8)", "ViECapture::ConnectCaptureDevice(4097,0)",
                   "ViECapture::GetOrientation(front-id)", "ViECapture::SetRotateCapturedFrames(4097,0)",
                   "ViECapture::SetLocalVideoWindow(4097,localView)",
                   "ViECapture::StartCapture(4097,352,288,15,0,5,0,0)"}));
  EXPECT_EQ(machine_->getCurrentCall(), std::string("in"));

  Receive(CallMsg_ProtoBuf_ACK, "in");
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(TakeReports(), Lines{"answered in"});
  // The camera chosen with rotation code -1 turns the picture by 0 degrees.
  Lines expected(kTalkingVoiceStart.begin(), kTalkingVoiceStart.begin() + 7);
  // Index 3 is the place right after VoEBase::SetNetworkType, so the video network type is set
  // before the audio codecs.
  expected.insert(expected.begin() + 3, "ViENetwork::setNetworkType(0,0)");
  // The camera opened on accept as 4097 is stopped and released, then opened again as 4098, so the
  // capture lines appear twice over the whole call with different handles.
  const Lines video = {
      "ViECapture::StopCapture(4097)", "ViECapture::ReleaseCaptureDevice(4097)",
      "ViECapture::AllocateCaptureDevice(front-id,8)", "ViECapture::ConnectCaptureDevice(4098,0)",
      "ViECapture::GetOrientation(front-id)", "ViECapture::SetRotateCapturedFrames(4098,0)",
      "ViECapture::SetLocalVideoWindow(4098,localView)", "ViECapture::StartCapture(4098,352,288,15,0,5,0,0)",
      "ViERender::AddRenderer(0,remoteView,2,cb,0,0,1,1)", "ViERender::StartRender(0)",
      // 352x288@15: 212 kbit/s, from 106 to 318
      "ViECodec::SetSendCodec(0,96,4,352,288,15,212,106,318)", "ViECodec::SetReceiveCodec(0,96,4)",
      "ViENetwork::SetSendDestination(0,127.0.0.1,40002,40003,0,0)", "ViEBase::StartReceive(0)",
      "ViEBase::StartSend(0)", "ViERTP_RTCP::SetNACKStatus(0,1)", "ViERTP_RTCP::SetRTCPStatus(0,2)"};
  expected.insert(expected.end(), video.begin(), video.end());
  // Audio is configured before video but starts receiving, sending and playing after it.
  expected.insert(expected.end(), kTalkingVoiceStart.end() - 3, kTalkingVoiceStart.end());
  EXPECT_EQ(TakeCalls(), expected);

  // The side that is hung up on answers the BYE and forgets the call in the same step; unlike the
  // side that hangs up, it has nothing left to wait for.
  Receive(CallMsg_ProtoBuf_BYE, "in");
  EXPECT_EQ(Sent(), Lines{"19 0"});
  EXPECT_EQ(TakeReports(), Lines{"released in 0"});
  EXPECT_EQ(StateOf("in"), "");
  EXPECT_EQ(machine_->getCurrentCall(), nullptr);
}

// The client may let the link go as soon as it hears of a release (an app in the background
// does): what ends the call for the peer is on its way by then, whichever side hangs up.
TEST_F(CallFlowTest, AReleaseIsReportedOnlyOnceWhatEndsTheCallForThePeerIsSent) {
  Talking("out", false);
  // Talking leaves its own signalling and reports in the timeline, which would otherwise come
  // before the two lines expected here.
  TakeTimeline();
  machine_->releaseCall("out", 0);
  Run();
  EXPECT_EQ(TakeTimeline(), (Lines{"sent 22 0", "released out 0"}));
  Receive(CallMsg_ProtoBuf_200OK, "out");
  EXPECT_EQ(StateOf("out"), "");

  Answered("in", false);
  TakeTimeline();
  Receive(CallMsg_ProtoBuf_BYE, "in");
  EXPECT_EQ(TakeTimeline(), (Lines{"sent 19 0", "released in 0"}));
}

// A state timer expiring: what is sent and the release the client hears.
struct TimeoutRow {
  const char* name;
  bool outgoing;
  int ringing;     // 0 none, 1 alerting (or the 180 received)
  bool accepted;   // incoming: the user accepted
  double seconds;  // the state's timer
  Lines sent;
  Lines reports;
};

// Each row runs as a test of its own on a new machine and clock, so no timer carries over from one
// row to the next.
class CallTimeoutTest : public CallFlowTest, public ::testing::WithParamInterface<TimeoutRow> {};

// Brackets the expiry from both sides. For the 60 s row the clock stops at 59.5 s, where the call
// must still exist and have sent nothing, and then at 60.1 s, where it must have ended. A timer
// that is half a second early or more than 0.1 s late fails.
TEST_P(CallTimeoutTest, ExpiryEndsTheCall) {
  const TimeoutRow& row = GetParam();
  if (row.outgoing) {
    machine_->makeCall("t", 0, "8002");
    Run();
    // The ringing field is read for outgoing calls only. Incoming rows alert in any case, and the
    // accepted field decides which of their states is left to expire.
    if (row.ringing) Receive(CallMsg_ProtoBuf_180Ring, "t");
  } else {
    ReceiveWithSdp(CallMsg_ProtoBuf_Invite, "t", false);
    machine_->alertingCall("t");
    if (row.accepted) machine_->acceptCall("t", 0);
    Run();
  }
  // Clears what setting up the call produced, so the expected lines of a row hold just what the
  // expiry causes.
  Sent();
  TakeReports();
  Advance(row.seconds - 0.5);
  EXPECT_NE(StateOf("t"), "");
  EXPECT_TRUE(Sent().empty());
  Advance(0.6);
  EXPECT_EQ(Sent(), row.sent);
  EXPECT_EQ(TakeReports(), row.reports);
  EXPECT_EQ(StateOf("t"), "");
}

// An unanswered incoming call is refused with 408, and an answer nobody acknowledges with 603;
// both are reported with reason 0. Outgoing calls send the cancel (23) and report 171504. The two
// outgoing rows differ only in the received 180, which makes the limit 70 s instead of 90 s.
INSTANTIATE_TEST_SUITE_P(
    States, CallTimeoutTest,
    ::testing::Values(TimeoutRow{"RingingUnanswered", false, 1, false, 60, {"25 408"}, {"released t 0"}},
                      TimeoutRow{"NoAck", false, 1, true, 35, {"25 603"}, {"released t 0"}},
                      TimeoutRow{"NoAlerting", true, 0, false, 90, {"23 0"}, {"released t 171504"}},
                      TimeoutRow{"NoAnswer", true, 1, false, 70, {"23 0"}, {"released t 171504"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallFlowTest, PeerRefusalIsReportedWithItsStatus) {
  // The statuses 486 and 603 are reported with 175 in front, giving 175486 and 175603, while 1000
  // reaches the client unchanged.
  const std::vector<std::pair<uint32_f, std::string>> rows = {{486, "175486"}, {1000, "1000"}, {603, "175603"}};
  for (const auto& [status, reason] : rows) {
    // The id is used again in each round, which works because the previous call must have ended
    // completely, as the last check of the loop shows.
    machine_->makeCall("r", 0, "8002");
    Run();
    Receive(CallMsg_ProtoBuf_180Ring, "r");
    Sent();
    TakeReports();
    // Leaves out the calls made while the invite was set up, so the two deletions counted below
    // both belong to the refusal.
    TakeCalls();
    Receive(CallMsg_ProtoBuf_Refuse, "r", status);
    EXPECT_EQ(Sent(), Lines{"21 0"});
    EXPECT_EQ(TakeReports(), Lines{"released r " + reason});
    // The release deletes the channel; the end asks again for the forgotten id, which the engine refuses.
    const Lines deleted = TakeCalls("VoEBase::DeleteChannel");
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[1], "VoEBase::DeleteChannel(-1)");
    EXPECT_EQ(StateOf("r"), "");
  }
}

TEST_F(CallFlowTest, CancelWhileRingingIsAnsweredRefusedAndReportedTwice) {
  for (const bool alerted : {false, true}) {
    ReceiveWithSdp(CallMsg_ProtoBuf_Invite, "c", false);
    if (alerted) machine_->alertingCall("c");
    Run();
    Sent();
    TakeReports();
    Receive(CallMsg_ProtoBuf_Cancel, "c");
    // Two answers for two requests: 19 answers the cancel and 25 refuses the invite it withdraws.
    // The session then waits for the acknowledgement of the refusal, whether or not the user had
    // been alerted.
    EXPECT_EQ(Sent(), (Lines{"19 0", "25 603"}));
    EXPECT_EQ(TakeReports(), (Lines{"released c 0", "released c 0"}));
    EXPECT_EQ(StateOf("c"), "stSendRefuseWaitACK");
    Receive(CallMsg_ProtoBuf_ACK, "c");
    EXPECT_EQ(StateOf("c"), "");
  }
}

// The caller hangs up as the callee answers: each has sent its own before the other's came.
TEST_F(CallFlowTest, ACancelCrossingTheAnswerEndsTheAnsweredCallAtOnce) {
  ReceiveWithSdp(CallMsg_ProtoBuf_Invite, "in", false);
  machine_->alertingCall("in");
  machine_->acceptCall("in", 0);
  Run();
  Sent();
  TakeReports();
  TakeCalls();
  Receive(CallMsg_ProtoBuf_Cancel, "in");
  EXPECT_EQ(Sent(), Lines{"19 0"}) << "the cancel answered, without a description";
  EXPECT_EQ(TakeReports(), Lines{"released in 0"});
  EXPECT_EQ(TakeCalls("VoEBase::DeleteChannel").size(), 2u) << "released, then forgotten at the end";
  EXPECT_EQ(StateOf("in"), "") << "not left waiting 35 s for an acknowledgement";
  EXPECT_EQ(machine_->getCurrentCall(), nullptr);
  // Accepting had started the wait for an acknowledgement, the 35 s of the NoAck row. Ending the
  // call has to remove that timer as well as the session.
  EXPECT_EQ(machine_->PendingTimerCount(), 0u);
  // What a caller that took the answer sends next finds no call.
  Receive(CallMsg_ProtoBuf_ACK, "in");
  Receive(CallMsg_ProtoBuf_BYE, "in");
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(TakeReports().empty());
}

// After its cancel the caller gets a 200: the invite's (with the callee's description) when the
// answer crossed the cancel, else the cancel's. The invite's is acknowledged and hung up.
TEST_F(CallFlowTest, TheCallerAcknowledgesAndHangsUpAnAnswerThatCrossedItsCancel) {
  for (const bool inviteAnswered : {true, false}) {
    SCOPED_TRACE(inviteAnswered ? "the invite's 200" : "the cancel's 200");
    machine_->makeCall("out", 0, "8002");
    Run();
    Receive(CallMsg_ProtoBuf_180Ring, "out");
    machine_->releaseCall("out", 0);
    Run();
    // Nothing was taken since makeCall, so both the invite and the cancel are in the log. The
    // client hears of the release now, before the peer's 200 arrives.
    EXPECT_EQ(Sent(), (Lines{"15 0 sdp", "23 0"}));
    EXPECT_EQ(TakeReports(), (Lines{"proceeding out", "alerting out", "released out 0"}));
    if (inviteAnswered) {
      // Both kinds of 200 arrive with the same message id; the description is what tells them
      // apart here. With one, the peer believes the call is up, so it is acknowledged (21) and
      // ended (22); without one, nothing more is sent.
      ReceiveWithSdp(CallMsg_ProtoBuf_200OK, "out", false);
      EXPECT_EQ(Sent(), (Lines{"21 0", "22 0"}));
    } else {
      Receive(CallMsg_ProtoBuf_200OK, "out");
      EXPECT_TRUE(Sent().empty());
    }
    EXPECT_TRUE(TakeReports().empty()) << "the client heard of the release once";
    EXPECT_EQ(StateOf("out"), "");
    EXPECT_EQ(machine_->getCurrentCall(), nullptr);
    EXPECT_EQ(machine_->PendingTimerCount(), 0u);
    Receive(CallMsg_ProtoBuf_200OK, "out");
    EXPECT_TRUE(Sent().empty()) << "the other 200 finds no call";
  }
}

TEST_F(CallFlowTest, UserRejectionSendsItsStatusOr603) {
  ReceiveWithSdp(CallMsg_ProtoBuf_Invite, "j", false);
  Sent();
  // The reverse of the mapping for a peer's refusal: reason 175486 goes out as status 486. The
  // rejectCall below takes no reason, and 603 is sent.
  machine_->releaseCall("j", 175486);
  Run();
  EXPECT_EQ(Sent(), Lines{"25 486"});
  ReceiveWithSdp(CallMsg_ProtoBuf_Invite, "k", false);
  Sent();
  machine_->rejectCall("k");
  Run();
  EXPECT_EQ(Sent(), Lines{"25 603"});
}

TEST_F(CallFlowTest, OutgoingFailuresBeforeAlertingHaveTheirOwnReasons) {
  // The core could not deliver the invite.
  machine_->makeCall("d", 0, "8002");
  Run();
  // Stands in for the failed delivery by posting the event directly. The invite was already logged
  // as sent, which is why the log is emptied before the second half.
  machine_->PostCallEvent("d", CallMsg_Connector_Err);
  Run();
  EXPECT_EQ(TakeReports(), Lines{"released d 171506"});
  EXPECT_EQ(StateOf("d"), "");
  Sent();

  // No audio channel: the internal error of an outgoing call.
  engine_->makeUnavailable("VoEBase");
  machine_->makeCall("e", 0, "8002");
  Run();
  EXPECT_TRUE(Sent().empty()) << "no invite without a channel";
  EXPECT_EQ(TakeReports(), Lines{"released e 171505"});
  EXPECT_EQ(StateOf("e"), "");
}

TEST_F(CallFlowTest, InviteWithoutSdpEndsSilently) {
  // Receive attaches no description. The session is dropped without a refusal to the peer and
  // without a report to the client.
  Receive(CallMsg_ProtoBuf_Invite, "n");
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_EQ(StateOf("n"), "");
}

TEST_F(CallFlowTest, TwentySecondsWithoutMediaReleasesWithReasonZero) {
  Talking("m", false);
  mediaengine::MediaTimeoutCallback timeout = engine_->timeoutCallback(0);
  ASSERT_NE(timeout, nullptr);
  // Calls the callback the machine registered for channel 0 instead of advancing the clock; the 20
  // s themselves are only a parameter given to the engine in SetPacketTimeoutNotification. Run is
  // needed because the release is handled from the queue.
  timeout(0);
  Run();
  EXPECT_EQ(Sent(), Lines{"22 0"});
  EXPECT_EQ(TakeReports(), Lines{"released m 0"});
  EXPECT_EQ(StateOf("m"), "stContinueWaitBye200");
}

TEST_F(CallFlowTest, DtmfOfThePeerIsReportedWithTheCall) {
  Talking("d", false);
  mediaengine::DtmfCallback dtmf = engine_->dtmfCallback(0);
  ASSERT_NE(dtmf, nullptr);
  // No Run follows: the digit is reported from within the callback. The engine gives only a
  // channel number, so the report also shows that channel 0 was traced back to call "d".
  dtmf(0, '5');
  EXPECT_EQ(TakeReports(), Lines{"dtmf d 5"});
}

TEST_F(CallFlowTest, VoiceCallSwitchesToVideoAndBack) {
  Talking("s", true);
  // This side asks for voice only: video stops at once, the peer's answer is reported.
  EXPECT_EQ(machine_->requestSwitchCallMediaType("s", 0), 0);
  Run();
  EXPECT_EQ(Sent(), Lines{"15 0 sdp"});
  // Video is taken down when the request is made, without waiting for the peer. The handle is 4098
  // because the camera was opened once for the invite and again on the answer.
  EXPECT_EQ(TakeCalls(), (Lines{"ViEBase::StopReceive(0)", "ViEBase::StopSend(0)", "ViERender::StopRender(0)",
                                "ViERender::RemoveRenderer(0)", "ViECapture::StopCapture(4098)",
                                "ViECapture::ReleaseCaptureDevice(4098)"}));
  // A media port of 0 is how SDP declines a stream, so the second entry means the peer goes on
  // without video.
  ReceiveSdp(CallMsg_ProtoBuf_200OK, "s",
             {{1, 40000, {0}, {"rtpmap:0 PCMU/8000"}}, {2, 0, {96}, {"rtpmap:96 H264/90000"}}});
  EXPECT_EQ(Sent(), Lines{"21 0"});
  EXPECT_EQ(TakeReports(), Lines{"switch response s 0"});
  // The prefix selects the lines to check, but the whole record is emptied, so the list taken
  // after the next switch starts with that request.
  EXPECT_TRUE(TakeCalls("ViEBase::Start").empty());

  // Back to video: the peer's answer keeps video, which starts again on the same channel.
  EXPECT_EQ(machine_->requestSwitchCallMediaType("s", 1), 0);
  Run();
  EXPECT_EQ(Sent(), Lines{"15 0 sdp"});
  ReceiveWithSdp(CallMsg_ProtoBuf_200OK, "s", true);
  EXPECT_EQ(Sent(), Lines{"21 0"});
  EXPECT_EQ(TakeReports(), Lines{"switch response s 1"});
  const Lines calls = TakeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ViEBase::StartSend(0)"), 1);
  // 4099 is the handle the camera gets when it is opened for the third time. The start of a call
  // closes and reopens a running camera; a switch must open it once and leave it running.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ViECapture::StopCapture(4099)"), 0)
      << "a switch start stops no capture first";
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                           [](const std::string& line) { return line.rfind("VoE", 0) == 0; }))
      << "audio is not touched";
  EXPECT_EQ(StateOf("s"), "stVoipTalking");
}

TEST_F(CallFlowTest, PeerSwitchRequestIsReportedAndAnswered) {
  Answered("p", true);
  // The peer asks for voice only: video stops and the request is reported.
  ReceiveSdp(CallMsg_ProtoBuf_Invite, "p",
             {{1, 40000, {0}, {"rtpmap:0 PCMU/8000"}}, {2, 0, {96}, {"rtpmap:96 H264/90000"}}});
  EXPECT_EQ(TakeReports(), Lines{"switch request p 0"});
  // Unlike the report, which asks the user, stopping video needs no consent: it happens before
  // responseSwitchCallMediaType is called.
  EXPECT_EQ(TakeCalls("ViEBase::Stop"), (Lines{"ViEBase::StopReceive(0)", "ViEBase::StopSend(0)"}));
  EXPECT_EQ(machine_->responseSwitchCallMediaType("p", 0), 0);
  Run();
  // The log was not read since the peer's invite arrived, so this single line also shows that no
  // 16 or 17 is sent for an invite inside a running call.
  EXPECT_EQ(Sent(), Lines{"19 0 sdp"});

  // Then for video again: the user accepts and video starts.
  ReceiveWithSdp(CallMsg_ProtoBuf_Invite, "p", true);
  EXPECT_EQ(TakeReports(), Lines{"switch request p 1"});
  // Drops what the request itself caused, so the one start counted below comes from the user's
  // acceptance.
  TakeCalls();
  EXPECT_EQ(machine_->responseSwitchCallMediaType("p", 1), 0);
  Run();
  EXPECT_EQ(Sent(), Lines{"19 0 sdp"});
  const Lines calls = TakeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ViEBase::StartSend(0)"), 1);
  EXPECT_EQ(StateOf("p"), "stVoipTalking");
  EXPECT_TRUE(TakeReports().empty()) << "switch messages never report the call answered again";
}

TEST_F(CallFlowTest, TwoCallsGetTheirOwnPorts) {
  machine_->makeCall("one", 1, "8002");
  machine_->makeCall("two", 1, "8003");
  // Both calls are handled in one pass, so the second picks its ports while the first still holds
  // its own.
  Run();
  EXPECT_EQ(TakeCalls("ViENetwork::SetLocalReceiver"),
            (Lines{"ViENetwork::SetLocalReceiver(0,9078,9079,null)", "ViENetwork::SetLocalReceiver(1,9084,9085,null)"}));
  QVcallsession* one = machine_->FindSession("one");
  QVcallsession* two = machine_->FindSession("two");
  ASSERT_TRUE(one && two);
  // Each stream takes its port and the next one, as in 9078 and 9079, so the four port numbers
  // must be at least two apart to stay free of each other.
  EXPECT_EQ(one->m_LocalAudioPort, 7078);
  EXPECT_EQ(one->m_LocalVideoPort, 9078);
  EXPECT_EQ(two->m_LocalAudioPort, 9082);
  EXPECT_EQ(two->m_LocalVideoPort, 9084);
  EXPECT_NE(one->m_channelidAudio, two->m_channelidAudio);
}

TEST_F(CallFlowTest, PortsOtherProgramsHoldArePassedOverAndTheCallAnnouncesTheOneItHolds) {
  // The first port and the next ten are taken (say, by other apps on the same phone).
  engine_->setResult("VoEBase::SetLocalReceiver", -1, 11);
  machine_->makeCall("x", 0, "8002");
  Run();
  const Lines tried = TakeCalls("VoEBase::SetLocalReceiver");
  ASSERT_EQ(tried.size(), 12u);
  QVcallsession* call = machine_->FindSession("x");
  ASSERT_TRUE(call);
  const std::string port = std::to_string(call->m_LocalAudioPort);
  // Compares the last attempt with the port stored in the session, so the test does not depend on
  // which port the search reaches. The channel is still 0: trying another port creates no new one.
  EXPECT_EQ(tried.back(), "VoEBase::SetLocalReceiver(0," + port + "," + std::to_string(call->m_LocalAudioPort + 1) + ",null,null)");
  EXPECT_EQ(Sent(), Lines{"15 0 sdp"});
  EXPECT_EQ(StateOf("x"), "stOutSendInviteWaitCTAlerting");
}

TEST_F(CallFlowTest, ACallThatFindsNoFreePortEndsInsteadOfAnnouncingOne) {
  // Without a count the failure does not wear off, so the search for a port has to give up by
  // itself for this test to finish.
  engine_->setResult("VoEBase::SetLocalReceiver", -1);
  machine_->makeCall("x", 0, "8002");
  Run();
  EXPECT_TRUE(Sent().empty()) << "an invite would send the peer's voice to a port this side does not hold";
  EXPECT_EQ(TakeReports(), Lines{"released x 171505"}) << "the internal error, as without a channel";
  EXPECT_EQ(StateOf("x"), "");
}

TEST_F(CallFlowTest, AcceptBeforeAlertingIsIgnored) {
  ReceiveWithSdp(CallMsg_ProtoBuf_Invite, "a", false);
  Sent();
  machine_->acceptCall("a", 0);
  Run();
  // The early accept is dropped, not kept for later: no answer goes out, no channel is created and
  // the state is unchanged. The user has to accept again after the alerting.
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(StateOf("a"), "stSend100TryWaitUserAlerting");
  machine_->alertingCall("a");
  machine_->acceptCall("a", 0);
  Run();
  EXPECT_EQ(Sent(), (Lines{"17 0", "19 0 sdp"}));
}

TEST_F(CallFlowTest, AnswerRefusingVideoMakesAVoiceCall) {
  machine_->makeCall("v", 1, "8002");
  Run();
  Receive(CallMsg_ProtoBuf_180Ring, "v");
  TakeCalls();
  // The call was offered with video, so a video channel already exists when the answer declines it
  // with port 0.
  ReceiveSdp(CallMsg_ProtoBuf_200OK, "v",
             {{1, 40000, {0}, {"rtpmap:0 PCMU/8000"}}, {2, 0, {96}, {"rtpmap:96 H264/90000"}}});
  EXPECT_EQ(TakeReports(), (Lines{"proceeding v", "alerting v", "answered v"}));
  const Lines calls = TakeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ViEBase::DeleteChannel(0)"), 1) << "the video channel goes";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "VoEBase::StartSend(0)"), 1);
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                           [](const std::string& line) { return line.rfind("ViEBase::Start", 0) == 0; }));
  QVcallsession* call = machine_->FindSession("v");
  ASSERT_NE(call, nullptr);
  EXPECT_FALSE(call->HaveVideo());
  // The id is reset to -1 along with the deletion, so the release below asks nothing of the video
  // engine for a channel that is gone.
  EXPECT_EQ(call->m_channelidVideo, -1);

  machine_->releaseCall("v", 0);
  Run();
  EXPECT_TRUE(TakeCalls("ViE").empty()) << "a voice call stops no video";
}

TEST_F(CallFlowTest, ClientBitRateSetsTheVideoCodecsRates) {
  // Set before the call is made. The client's 300 becomes the start rate, with half of it (150) as
  // the minimum and one and a half times it (450) as the maximum, the same proportions as 212, 106
  // and 318 without a client rate.
  machine_->setVideoBitRates(300);
  machine_->makeCall("b", 1, "8002");
  Run();
  ReceiveWithSdp(CallMsg_ProtoBuf_200OK, "b", true);
  EXPECT_EQ(TakeCalls("ViECodec::SetSendCodec"), Lines{"ViECodec::SetSendCodec(0,96,4,352,288,15,300,150,450)"});
}

TEST_F(CallFlowTest, AnswerWithoutSdpStillStartsAudioThenEnds) {
  machine_->makeCall("w", 0, "8002");
  Run();
  Receive(CallMsg_ProtoBuf_180Ring, "w");
  TakeCalls();
  TakeReports();
  Receive(CallMsg_ProtoBuf_200OK, "w");
  EXPECT_EQ(TakeCalls("VoEBase::StartSend"), Lines{"VoEBase::StartSend(0)"});
  // The answer is reported before the missing description ends the call, so the client sees a
  // complete pair of reports.
  EXPECT_EQ(TakeReports(), (Lines{"answered w", "released w 0"}));
  EXPECT_EQ(StateOf("w"), "");
}

TEST_F(CallFlowTest, EarlyAudioCallSendsFromTheInviteAndRestartsOnThe180) {
  machine_->makeCall("e", 2, "8002");
  Run();
  // Type 2 starts audio before any answer: the first three calls create the channel and bind its
  // port, as for a plain voice call, and seven more follow at once.
  EXPECT_EQ(TakeCalls("VoE").size(), 3u + 7u);
  // Port 41000 differs from the default 40000, so the destination found below can only come from
  // the description in this 180.
  ReceiveWithSdp(CallMsg_ProtoBuf_180Ring, "e", false, 41000);
  const Lines calls = TakeCalls("VoE");
  ASSERT_GE(calls.size(), 3u);
  // The running audio is stopped before the new destination is set, and playout is the last to
  // start again.
  EXPECT_EQ(Lines(calls.begin(), calls.begin() + 3),
            (Lines{"VoEBase::StopPlayout(0)", "VoEBase::StopListen(0)", "VoEBase::StopSend(0)"}));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "VoEBase::SetSendDestination(0,41000,127.0.0.1,-1,41001)"),
            calls.end());
  EXPECT_EQ(calls.back(), "VoEBase::StartPlayout(0)");
}

}  // namespace

// Call-control operations, reports and lookups over the recording media engine.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/servicecore/source/call/call_media_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// SetUp has already started the machine and the engine's list has not been cleared, so the calls
// made at start are still there. The modes set here are the ones used later when a setting is
// changed with mode 0.
TEST_F(CallMediaTest, StartReadsTheEnginesAndSetsTheAudioProcessingDefaults) {
  EXPECT_EQ(engine_->calls("VoEAudioProcessing::"),
            (Lines{"VoEAudioProcessing::SetEcStatus(1,4)", "VoEAudioProcessing::SetNsStatus(1,6)",
                   "VoEAudioProcessing::SetAgcStatus(0,3)"}));
  EXPECT_EQ(engine_->calls("ViEBase::"),
            (Lines{"ViEBase::Init()", "ViEBase::SetVoiceEngine(null)"}));
  CameraInfo* cameras = nullptr;
  // The return value is the number of cameras, and the array comes back through the pointer. The
  // test does not free it.
  ASSERT_EQ(machine_->getCameraInfo(&cameras), 2);
  ASSERT_NE(cameras, nullptr);
  EXPECT_STREQ(cameras[0].name, "Front Camera");
  EXPECT_STREQ(cameras[1].uniqueId, "back-id");
  ASSERT_EQ(cameras[0].capabilityCount, 2);
  EXPECT_EQ(cameras[0].capabilities[1].width, 640);
  EXPECT_EQ(cameras[1].capabilityCount, 0);
  ASSERT_NE(machine_->FindAudioCodec(18), nullptr);
  EXPECT_STREQ(machine_->FindAudioCodec(18)->plname, "G729");
  // Payload type 97 is not in the fixture's short codec list, so the lookup gives null. The same
  // goes for video type 122 below.
  EXPECT_EQ(machine_->FindAudioCodec(97), nullptr);
  ASSERT_NE(machine_->FindVideoCodec(96), nullptr);
  EXPECT_EQ(machine_->FindVideoCodec(96)->codecType, mediaengine::kVideoCodecH264);
  EXPECT_EQ(machine_->FindVideoCodec(122), nullptr);
  // Camera 0 with its first format is the choice until the client selects another.
  ASSERT_NE(machine_->GetCurrentCameraCapability(), nullptr);
  EXPECT_EQ(machine_->GetCurrentCameraCapability()->width, 352);
}

// The queued status is the reason modulo 1000: 175603 gives 603 and 1000 gives 0. Negative reasons
// become 0, although -5 % 1000 in C++ would be -5. No call named QV1@ exists, so the message is
// queued without looking for a session.
TEST_F(CallMediaTest, ReleaseReasonsAreKeptModulo1000) {
  const std::vector<std::pair<int32_t, int>> cases = {{175603, 603}, {999, 999}, {1000, 0},
                                                      {-5, 0},       {486, 486}, {0, 0}};
  for (const auto& [reason, status] : cases) {
    machine_->releaseCall("QV1@", reason);
    EXPECT_EQ(TakeQueued(), Lines{"22 " + std::to_string(status) + " QV1@ 0"}) << reason;
  }
  machine_->rejectCall("QV1@");
  machine_->cancelCall("QV1@");
  // Reject is message 25 and cancel is message 23, both with status 0, in the order they were
  // asked for.
  EXPECT_EQ(TakeQueued(), (Lines{"25 0 QV1@ 0", "23 0 QV1@ 0"}));
}

// The counterpart of the release above: 1 to 999 are raised by 175000, so 486 becomes 175486.
// Values outside that range, 0, 1000 and -1, are passed on as they are.
TEST_F(CallMediaTest, ReleasedReasonsOfThePeerReachTheClientAbove175000) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {486, 175486}, {1, 175001}, {999, 175999}, {0, 0}, {1000, 1000}, {-1, -1}};
  for (const auto& [reason, reported] : cases) {
    machine_->ReportCallReleasedWithReason("c", reason);
    // Can be read at once, because this report is made before the call returns. The picture size
    // further down has to be waited for.
    EXPECT_EQ(Reports().back(), "released c " + std::to_string(reported));
  }
  machine_->ReportCallReleased("d");
  EXPECT_EQ(Reports().back(), "released d 0");
}

// The id is "QV", the running number, then hour, minute and second without leading zeros, "@" and
// the local address. Number 1 at 09:05:07 gives "QV1" and "957"; the second id has number 2 and
// the address set in between.
TEST_F(CallMediaTest, CallIdsCountFromOneWithTheLocalTimeAndAddress) {
  // 09:05:07 local time of some day.
  tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 1 March 2016. Going through mktime
  // keeps the expected digits the same in every time zone, and -1 in tm_isdst lets it work out
  // summer time.
  local.tm_year = 116;
  local.tm_mon = 2;
  local.tm_mday = 1;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  const time_t at = mktime(&local);
  auto clock = std::make_shared<foundation::VirtualClock>(static_cast<double>(at));
  foundation::setClock(clock);
  EXPECT_EQ(machine_->GenerateCallID(), "QV1957@");
  machine_->setLocalIP("192.168.1.20");
  EXPECT_EQ(machine_->GenerateCallID(), "QV2957@192.168.1.20");
  // The fixture's clock is put back before the local one is shut down, so nothing is left reading
  // a stopped clock and TearDown finds its own.
  foundation::setClock(clock_);
  clock->shutdown();
}

// Reading the peer's data changes it: type 0 becomes 1 and type 3 becomes 2. Each read makes one
// change at most and looks for 0 first, which is why the text with both types needs two reads: the
// first turns its 0 into 1, the second its 3 into 2.
TEST_F(CallMediaTest, PeerConferenceTypeIsRewrittenInTheStoredUserData) {
  struct Case {
    const char* received;
    const char* first;
    const char* second;  // the stored text changed by the first call
  };
  const std::vector<Case> cases = {
      {"conftype=0;x", "conftype=1;x", "conftype=1;x"},
      {"conftype=3;y", "conftype=2;y", "conftype=2;y"},
      {"conftype=3;conftype=0", "conftype=3;conftype=1", "conftype=2;conftype=1"},
      {"plain", "plain", "plain"},
  };
  int n = 0;
  for (const Case& row : cases) {
    CallMsg invite(CallMsg_ProtoBuf_Invite, 0);
    // Each row uses a new call id, so every invite is a new call and its user data replaces that
    // of the row before.
    invite.m_CallID = "in" + std::to_string(++n);
    invite.m_UserDataForInvite = row.received;
    machine_->PostCallMsg(invite);
    machine_->DispatchPending();
    char buffer[64];
    ASSERT_EQ(machine_->getUserData(2, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, row.first);
    ASSERT_EQ(machine_->getUserData(2, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, row.second);
  }
  // The stored text is now "plain" from the last row. Four bytes hold "pla" and the terminating
  // zero, so a short buffer cuts the text and the result is still 0.
  char small[4] = {'z', 'z', 'z', 'z'};
  EXPECT_EQ(machine_->getUserData(2, small, sizeof small), 0);
  EXPECT_STREQ(small, "pla");
  char cleared[8] = "junk";
  // Type 1 has no text to give, but it succeeds and empties the buffer.
  EXPECT_EQ(machine_->getUserData(1, cleared, sizeof cleared), 0);
  EXPECT_STREQ(cleared, "");
  EXPECT_EQ(machine_->getUserData(5, cleared, sizeof cleared), kCallBadUserDataType);
  // A null buffer and a size of 0 are both refused with kCallNoSession, unlike a bad type.
  EXPECT_EQ(machine_->getUserData(2, nullptr, 8), kCallNoSession);
  EXPECT_EQ(machine_->getUserData(2, cleared, 0), kCallNoSession);
}

// Types 0 and 1 are accepted with 0 but change nothing, and type 3 is refused. A null text for
// type 2 clears what was stored.
TEST_F(CallMediaTest, OwnUserDataIsKeptForInvitesOfTypeTwoOnly) {
  EXPECT_EQ(machine_->setUserData(2, "conftype=0"), 0);
  EXPECT_EQ(machine_->InviteUserData(), "conftype=0");
  EXPECT_EQ(machine_->setUserData(0, "ignored"), 0);
  EXPECT_EQ(machine_->setUserData(1, "ignored"), 0);
  EXPECT_EQ(machine_->setUserData(3, "x"), kCallBadUserDataType);
  EXPECT_EQ(machine_->InviteUserData(), "conftype=0");
  EXPECT_EQ(machine_->setUserData(2, nullptr), 0);
  EXPECT_EQ(machine_->InviteUserData(), "");
}

// The first ports, 7078 for audio and 9078 for video, are given while no session holds them.
// Otherwise a counter shared by all kinds goes up by 2 from 9082.
TEST_F(CallMediaTest, FirstCallGetsThePortsOfOldAndLaterCallsCountFrom9082) {
  EXPECT_EQ(machine_->AllocateLocalPort(kCallPortAudio), 7078);
  EXPECT_EQ(machine_->AllocateLocalPort(kCallPortVideo), 9078);
  QVcallsession* first = AddCall("a", 0);
  // A port counts as taken once a session's field holds it; being handed out by AllocateLocalPort
  // is not enough.
  first->m_AudioPort = 7078;
  first->m_VideoPort = 9078;
  EXPECT_EQ(machine_->AllocateLocalPort(kCallPortAudio), 9082);
  EXPECT_EQ(machine_->AllocateLocalPort(kCallPortAudio), 9084);
  EXPECT_EQ(machine_->AllocateLocalPort(kCallPortVideo), 9086);
  EXPECT_EQ(machine_->AllocateLocalPort(kCallPortAny), 9088);
  // An unknown kind returns the last number, 9088, without moving the counter. The next
  // kCallPortAny therefore gets 9090 and not 9092.
  EXPECT_EQ(machine_->AllocateLocalPort(7), 9088);
  // Once no call holds them the first ports are given again; the counter never goes back.
  first->m_AudioPort = 9082;
  first->m_VideoPort = 9086;
  EXPECT_EQ(machine_->AllocateLocalPort(kCallPortAudio), 7078);
  EXPECT_EQ(machine_->AllocateLocalPort(kCallPortVideo), 9078);
  EXPECT_EQ(machine_->AllocateLocalPort(kCallPortAny), 9090);
}

TEST_F(CallMediaTest, ConferenceChannelPortsSkipTheFirstCallPorts) {
  // This kind goes straight to the counter even with no call present, so 7078 and 9078 stay free
  // for the first call.
  EXPECT_EQ(machine_->AllocateLocalPort(kCallPortAny), 9082);
}

// The numbers fit width * height * frame rate * 0.14 / 1000, rounded down: 640 * 480 * 15 =
// 4608000 gives 645.
TEST_F(CallMediaTest, StartBitRateFollowsThePictureSizeAndFrameRate) {
  EXPECT_EQ(machine_->SetVideoCodeStartBitrate(640, 480, 15), 645u);
  EXPECT_EQ(machine_->SetVideoCodeStartBitrate(352, 288, 15), 212u);
  EXPECT_EQ(machine_->SetVideoCodeStartBitrate(0, 288, 15), 0u);
  // The product here is about 1.1 * 10^12, far beyond 32 bits, so the calculation has to be done
  // in a wider type.
  EXPECT_EQ(machine_->SetVideoCodeStartBitrate(65535, 65535, 255), 153325653u);
}

// The engine's callback knows only a channel number, and the call is found from that. Channel 1
// leads to "background" although another call is current; channel 5 belongs to no call, so its
// digit is dropped.
TEST_F(CallMediaTest, DtmfIsReportedWithTheCallOfItsChannel) {
  AddCall("current", 0, -1, -1, false, true);
  AddCall("background", 1);
  ASSERT_NE(machine_->getCurrentCall(), nullptr);
  EXPECT_STREQ(machine_->getCurrentCall(), "current");
  QVCallStateMachine::dtmf_received_cb(1, '7');
  QVCallStateMachine::dtmf_received_cb(0, '#');
  QVCallStateMachine::dtmf_received_cb(5, '1');
  EXPECT_EQ(Reports(), (Lines{"dtmf background 7", "dtmf current #"}));
}

TEST_F(CallMediaTest, PacketTimeoutReleasesTheCallOfItsChannel) {
  AddCall("current", 0, -1, -1, false, true);
  AddCall("background", 1);
  QVCallStateMachine::media_packet_timeout_cb(1);
  QVCallStateMachine::media_packet_timeout_cb(9);
  // The timeout only queues a release, message 22 with status 0. The call itself goes when the
  // queue is dispatched. Channel 9 has no call and queues nothing.
  EXPECT_EQ(TakeQueued(), Lines{"22 0 background 0"});
}

bool EventuallyReported(size_t count, const std::function<std::vector<std::string>()>& reports) {
  // Uses the real clock, since the virtual one would not move while this loop waits for another
  // thread. The 30 seconds only limit a failing run; a good one ends as soon as enough reports are
  // there.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (reports().size() < count && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return reports().size() >= count;
}

TEST_F(CallMediaTest, RemoteVideoSizeIsReportedWithTheCallOfItsChannel) {
  AddCall("video", 0, 3, 0x1001, true);
  QVCallStateMachine::video_size_cb(640, 480, 3);
  ASSERT_TRUE(EventuallyReported(1, &CallMediaTest::Reports));
  EXPECT_EQ(Reports(), Lines{"ratio video 640x480 0 []"});
}

TEST_F(CallMediaTest, RemoteVideoSizeWithoutTheClientsSlotReportsNothing) {
  AddCall("video", 0, 3, 0x1001, true);
  // The slot is emptied while the call exists, so the event has a call to report but nobody to
  // report to. Channel 8 below has no call at all.
  core_->m_callbacks.onRemoteVideoRatio = nullptr;
  QVCallStateMachine::video_size_cb(640, 480, 3);
  QVCallStateMachine::video_size_cb(640, 480, 8);
  // Checking the list before the machine is gone could miss a late report. TearDown resets the
  // empty pointer again, which does nothing.
  machine_.reset();  // waits for the events' threads
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CallMediaTest, DtmfGoesOutOnTheCallsAudioChannel) {
  AddCall("c", 4);
  engine_->clearCalls();
  EXPECT_EQ(machine_->sendDTMF("c", '9'), 0);
  EXPECT_EQ(machine_->sendDTMF("c", 'x'), QVMEDIA_BAD_DTMF);
  EXPECT_EQ(machine_->sendDTMF("nobody", '9'), kCallNoSession);
  EXPECT_EQ(machine_->sendDTMF(nullptr, '9'), kCallNoSession);
  // One accepted digit makes two engine calls: the event on the call's audio channel 4 and a tone
  // played locally. The bad digit 'x' and the unknown or null call ids add no line.
  EXPECT_EQ(engine_->calls(), (Lines{"VoEDtmf::SendTelephoneEvent(4,9,1,160,10)",
                                     "VoEDtmf::PlayDtmfTone(9,200,10)"}));
}

// Type 5 switches both calls to wifi, the following 1 changes nothing and makes no engine calls,
// and 2 switches them back. Call "b" has no video channel, so it gets only the voice line.
TEST_F(CallMediaTest, NetworkTypeChangeSwitchesRunningCallsOnlyWhenWifiChanges) {
  AddCall("a", 0, 2);
  AddCall("b", 1);
  engine_->clearCalls();
  machine_->setNetworkType(5);  // wired LAN counts as wifi
  machine_->setNetworkType(1);
  EXPECT_EQ(engine_->calls(),
            (Lines{"VoEBase::SetNetworkType(0,1)", "ViENetwork::setNetworkType(2,1)",
                   "VoEBase::SetNetworkType(1,1)"}));
  engine_->clearCalls();
  machine_->setNetworkType(2);
  EXPECT_EQ(engine_->calls(),
            (Lines{"VoEBase::SetNetworkType(0,0)", "ViENetwork::setNetworkType(2,0)",
                   "VoEBase::SetNetworkType(1,0)"}));
}

TEST_F(CallMediaTest, DeviceSwitchesGoToTheEngine) {
  engine_->clearCalls();
  EXPECT_EQ(machine_->setLoudSpeakerStatus(true), 0);
  EXPECT_TRUE(machine_->getLoudSpeakerStatus());
  EXPECT_EQ(machine_->setMute(true), 0);
  EXPECT_TRUE(machine_->getMuteStatus());
  EXPECT_TRUE(machine_->getRecordingStatus());
  // The two status getters after the setters appear in the list too, so they ask the engine each
  // time and do not answer from a stored value.
  EXPECT_EQ(
      engine_->calls(),
      (Lines{"VoEHardware::SetLoudspeakerStatus(1)", "VoEHardware::GetLoudspeakerStatus()",
             "VoEVolumeControl::SetSystemInputMute(1)", "VoEVolumeControl::GetSystemInputMute()",
             "VoEBase::GetRecordingIsInitialized()"}));
}

TEST_F(CallMediaTest, CallRequestsGoToTheServiceManagersQueueWithItsNumbers) {
  // The manager's request thread would take the request before the test looks at the queue.
  core_->m_serviceManage->StopProcessing();
  const uint32_t first = machine_->GetClientNo();
  EXPECT_EQ(machine_->GetClientNo(), QVserviceManage::FollowingClientNo(first));
  QVserviceManage::ServiceMessage request;
  request.type = 127;
  request.clientNo = first;
  request.callId = "QV1@";
  machine_->SendCallRequest(request);
  QVserviceManage::ServiceMessage queued;
  ASSERT_EQ(core_->m_serviceManage->GetReqMessage(queued), 0);
  EXPECT_EQ(queued.callId, "QV1@");
  EXPECT_EQ(queued.clientNo, first);

  // Without a service manager there is no number and nothing to send to.
  std::unique_ptr<QVserviceManage> kept = std::move(core_->m_serviceManage);
  EXPECT_EQ(machine_->GetClientNo(), 0u);
  machine_->SendCallRequest(request);
  core_->m_serviceManage = std::move(kept);
  // A non-zero result means that the queue is empty, so the request sent while the manager was
  // away was dropped and not kept for later.
  EXPECT_NE(core_->m_serviceManage->GetReqMessage(queued), 0);
}

TEST_F(CallMediaTest, CurrentCallIsNoneWhileAReceivedCallOnlyRings) {
  AddCall("ringing", 0);
  // An outgoing call becomes current at once, but a received one does not while it is still
  // ringing, so callers must be ready for null even though a session exists.
  EXPECT_EQ(machine_->getCurrentCall(), nullptr);
}

}  // namespace

// Media settings of the call control as the recording engine receives them.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/servicecore_trace.h"
#include "tests/servicecore/source/call/call_media_fixture.h"

namespace {

using Lines = std::vector<std::string>;

std::mutex g_settingsTraceLock;
// The trace callback receives no user pointer, so the caught lines have to be kept in a global.
std::vector<std::string> g_settingsTrace;

void CatchSettingsTrace(int, const char* line) {
  std::lock_guard guard(g_settingsTraceLock);
  g_settingsTrace.emplace_back(line);
}

// The messages of the core trace lines caught (behind their "<file:line> " prefix).
Lines SettingsTraceMessages() {
  std::lock_guard guard(g_settingsTraceLock);
  Lines messages;
  for (const std::string& line : g_settingsTrace) {
    // The core's own threads (its request queue) trace too, at any moment.
    if (line.find("<QVCallStateMachine") == std::string::npos) continue;
    // Cuts at the first "> " and skips its two characters, so the file and line in the prefix can
    // change without breaking the test. A line without that mark is left out.
    const size_t end = line.find("> ");
    if (end != std::string::npos) messages.push_back(line.substr(end + 2));
  }
  return messages;
}

// The capture device of a call's running camera; the engine hands out new ones from 4097.
constexpr int kRunningCapture = 8192;

// The table holds the switches of a fresh machine: 0 to 8 are on except 6, and the numbers outside
// that range, 9 and -1, read as off.
TEST_F(CallMediaTest, CodecSwitchesByNumberAndUnknownNumbersChangeNothing) {
  const std::vector<std::pair<int32_t, bool>> defaults = {
      {0, true},  {1, true}, {2, true}, {3, true},  {4, true},  {5, true},
      {6, false}, {7, true}, {8, true}, {9, false}, {-1, false}};
  for (const auto& [codec, enabled] : defaults)
    EXPECT_EQ(machine_->getCodecEnabled(codec), enabled) << codec;
  // An unknown number is accepted with 0 but stores nothing, so 9 still reads as off afterwards.
  EXPECT_EQ(machine_->setCodecEnabled(9, true), 0);
  EXPECT_EQ(machine_->setCodecEnabled(-3, true), 0);
  EXPECT_FALSE(machine_->getCodecEnabled(9));
  // Even numbers are switched on and odd ones off. That covers both directions of change: 6 goes
  // from off to on, and 1 from on to off.
  for (int32_t codec = 0; codec <= 8; ++codec) {
    EXPECT_EQ(machine_->setCodecEnabled(codec, codec % 2 == 0), 0);
    EXPECT_EQ(machine_->getCodecEnabled(codec), codec % 2 == 0) << codec;
  }
  EXPECT_TRUE(engine_->calls("VoECodec::Set").empty());  // nothing reaches the engine
}

TEST_F(CallMediaTest, UnknownCodecNumbersAreLoggedAsNone) {
  {
    std::lock_guard guard(g_settingsTraceLock);
    g_settingsTrace.clear();  // a repeat in the same process starts afresh
  }
  // The callback is in place before tracing is turned on, and tracing is turned off before the
  // callback is removed, so just the four calls in between are expected from the machine.
  qv_trace_set_line_callback(CatchSettingsTrace);
  qv_trace_configure(true, nullptr, 0, nullptr, nullptr, 0, 0);
  machine_->setCodecEnabled(9, true);
  machine_->getCodecEnabled(-1);
  machine_->setCodecEnabled(kCallCodecSILK16K, false);
  machine_->setUserData(2, nullptr);
  qv_trace_configure(false, nullptr, 0, nullptr, nullptr, 0, 0);
  qv_trace_set_line_callback(nullptr);
  // The whole text counts, line ends included: the codec lines end in "\r\n", the user data line
  // in a space and "\n". A null user data pointer is logged as NULL.
  EXPECT_EQ(SettingsTraceMessages(), (Lines{"setCodecEnabled, mime=none enabled=yes\r\n",
                                            "setCodecEnabled, mime=none ret=no\r\n",
                                            "setCodecEnabled, mime=SILK16K enabled=no\r\n",
                                            "setUserData ,(type=2 ,data[NULL]) \n"}));
}

// A session takes its codec and NACK switches from the machine when it is created. Later changes
// reach the next call but not one that already exists, so the two sessions here must differ.
TEST_F(CallMediaTest, NewCallsCopyTheSwitchesAndRunningCallsKeepTheirs) {
  QVcallsession* before = AddCall("before", 0);
  // AMR starts off and VP8 starts on, so each switch is moved away from its default and a copy of
  // the defaults would be noticed in the second session.
  EXPECT_EQ(machine_->setCodecEnabled(kCallCodecAMR, true), 0);
  EXPECT_EQ(machine_->setCodecEnabled(kCallCodecVP8, false), 0);
  EXPECT_EQ(machine_->setCodecNack(false, true), 0);
  QVcallsession* after = AddCall("after", 1);
  EXPECT_FALSE(before->m_HasAMR);
  EXPECT_TRUE(before->m_HasVP8);
  EXPECT_TRUE(before->m_bAUDIO_RTCP_NACK);
  EXPECT_TRUE(after->m_HasAMR);
  EXPECT_FALSE(after->m_HasVP8);
  EXPECT_FALSE(after->m_bAUDIO_RTCP_NACK);
  EXPECT_TRUE(after->m_bVIDEO_RTCP_NACK);
  // The VAD flag waits for the next call's audio start.
  EXPECT_FALSE(machine_->m_bVadFlag);
  machine_->setAudioVadFlag(true);
  EXPECT_TRUE(machine_->m_bVadFlag);
  EXPECT_TRUE(engine_->calls("VoECodec::SetVADStatus").empty());
  // Both start with the opposite of the expected answer, so the checks below fail if getCodecNack
  // leaves either of them unwritten.
  bool audio = true;
  bool video = false;
  EXPECT_EQ(machine_->getCodecNack(&audio, &video), 0);
  EXPECT_FALSE(audio);
  EXPECT_TRUE(video);
}

// The first argument picks the processing: 0 is gain control, 1 echo control, 2 noise suppression.
// Mode 0 means "keep the mode", so the engine is given the last one set, which at first is the
// start value: 6 for noise, 4 for echo, 3 for gain.
TEST_F(CallMediaTest, AudioProcessingKeepsTheLastModeForModeZero) {
  engine_->clearCalls();
  EXPECT_EQ(machine_->setAudioConfigEnabled(2, true, 0), 0);
  EXPECT_EQ(machine_->setAudioConfigEnabled(1, false, 0), 0);
  EXPECT_EQ(machine_->setAudioConfigEnabled(0, true, 0), 0);
  EXPECT_EQ(machine_->setAudioConfigEnabled(0, true, 4), 0);
  // Type 3 does not exist. It returns -1 and leaves no line in the engine's list.
  EXPECT_EQ(machine_->setAudioConfigEnabled(3, true, 1), -1);
  EXPECT_EQ(
      engine_->calls(),
      (Lines{"VoEAudioProcessing::SetNsStatus(1,6)", "VoEAudioProcessing::SetEcStatus(0,4)",
             "VoEAudioProcessing::SetAgcStatus(1,3)", "VoEAudioProcessing::SetAgcStatus(1,4)"}));
  bool enabled = false;
  int32_t mode = 0;
  // Switching echo control off with mode 0 kept its mode, so it reads back as disabled with mode
  // 4.
  EXPECT_EQ(machine_->getAudioConfigEnabled(1, &enabled, &mode), 0);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(mode, 4);
  // Values that the getter would have to overwrite: an unknown type must leave both outputs as
  // they were.
  enabled = true;
  mode = 77;
  EXPECT_EQ(machine_->getAudioConfigEnabled(3, &enabled, &mode), -1);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(mode, 77);
}

TEST_F(CallMediaTest, EngineFailureOfAnAudioSettingIsPassedBack) {
  engine_->setResult("VoEAudioProcessing::SetEcStatus", -1);
  EXPECT_EQ(machine_->setAudioConfigEnabled(1, true, 4), -1);
}

// Voice figures come from audio channel 2 and video figures from video channel 5, chosen by the
// flag of getCallStatistics. The network totals add up both channels.
TEST_F(CallMediaTest, StatisticsReadTheChannelsOfTheCall) {
  AddCall("v", 2, 5, 0x1001, true);
  mediaengine::CallStatistics video;
  video.bytesSent = 1234;
  video.rttMs = 80;
  engine_->setVideoStatistics(5, video);
  mediaengine::CallStatistics voice;
  voice.cumulativeLost = 3;
  engine_->setVoiceStatistics(2, voice);
  // The first number is the time the traffic count began. Voice started 30 seconds before kStart
  // and video 20, and the virtual clock still stands at kStart.
  engine_->setVoiceTraffic(2, {static_cast<int64_t>(kStart) - 30, 100, 200, 0, 0});
  engine_->setVideoTraffic(5, {static_cast<int64_t>(kStart) - 20, 1000, 2000, 0, 0});
  engine_->clearCalls();

  MediaStatisticsInfo statistics;
  EXPECT_EQ(machine_->getCallStatistics("v", true, &statistics), 0);
  EXPECT_EQ(statistics.bytesSent, 1234u);
  EXPECT_EQ(statistics.rttMs, 80);
  EXPECT_EQ(machine_->getCallStatistics("v", false, &statistics), 0);
  EXPECT_EQ(statistics.cumulativeLost, 3u);
  EXPECT_EQ(machine_->getCallStatistics("w", false, &statistics), kCallNoSession);
  int64_t duration = 0, sendMobile = 0, receiveMobile = 0, sendWifi = 0, receiveWifi = 0;
  EXPECT_EQ(machine_->getNetworkStatistic("v", &duration, &sendMobile, &receiveMobile, &sendWifi,
                                          &receiveWifi),
            0);
  // The duration runs from the earlier of the two starts, so 30 and not 20. Sent is 100 + 1000 =
  // 1100 and received is 200 + 2000 = 2200.
  EXPECT_EQ(duration, 30);
  EXPECT_EQ(sendMobile, 1100);
  EXPECT_EQ(receiveMobile, 2200);
  EXPECT_EQ(machine_->getNetworkStatistic("w", &duration, &sendMobile, &receiveMobile, &sendWifi,
                                          &receiveWifi),
            kCallNoSession);
  // The list is complete, which also shows that the unknown call "w" never reached the engine.
  EXPECT_EQ(engine_->calls(),
            (Lines{"ViERTP_RTCP::GetSentRTCPStatistics(5)", "ViERTP_RTCP::GetRTPStatistics(5)",
                   "VoERTP_RTCP::GetRTCPStatistics(2)", "VoENetwork::getNetworkStatistic(2)",
                   "ViENetwork::getNetworkStatistic(5)"}));
}

// Both a voice call and an unknown call id are refused with kCallHasNoVideo, and a refusal puts
// nothing in the queue.
TEST_F(CallMediaTest, SwitchRequestsNeedAVideoCall) {
  AddCall("voice", 0);
  AddCall("video", 1, 2, -1, true);
  EXPECT_EQ(machine_->requestSwitchCallMediaType("voice", 1), kCallHasNoVideo);
  EXPECT_EQ(machine_->responseSwitchCallMediaType("nobody", 1), kCallHasNoVideo);
  EXPECT_TRUE(TakeQueued().empty());
  EXPECT_EQ(machine_->requestSwitchCallMediaType("video", 0), 0);
  EXPECT_EQ(machine_->responseSwitchCallMediaType("video", 1), 0);
  // A request is queued as message 29 and a response as message 30, with the wanted media type as
  // the last number.
  EXPECT_EQ(TakeQueued(), (Lines{"29 0 video 0", "30 0 video 1"}));
}

// The order of the checks shows in the results: a null or empty id gives kCallNoSession, while an
// id that matches no call gives kCallHasNoVideo, the same as a voice call.
TEST_F(CallMediaTest, ResettingViewsMovesTheRenderersOfAVideoCall) {
  AddCall("voice", 0);
  AddCall("video", 1, 2, 0x1001, true);
  engine_->clearCalls();
  EXPECT_EQ(machine_->resetVideoView("", &remoteView_, &frontView_), kCallNoSession);
  EXPECT_EQ(machine_->resetVideoView(nullptr, &remoteView_, &frontView_), kCallNoSession);
  EXPECT_EQ(machine_->resetVideoView("voice", &remoteView_, &frontView_), kCallHasNoVideo);
  EXPECT_EQ(machine_->resetVideoView("nobody", &remoteView_, &frontView_), kCallHasNoVideo);
  EXPECT_TRUE(engine_->calls().empty());
  EXPECT_EQ(machine_->resetVideoView("video", &remoteView_, &frontView_), 0);
  // The remote renderer of channel 2 is stopped and removed before it is added again with the new
  // window. The local picture goes by capture device instead: 4097 in the last line is the 0x1001
  // given to AddCall.
  EXPECT_EQ(engine_->calls(),
            (Lines{"ViERender::StopRender(2)", "ViERender::RemoveRenderer(2)",
                   "ViERender::AddRenderer(2,remoteView,2,cb,0,0,1,1)", "ViERender::StartRender(2)",
                   "ViERender::StopRender(-1)", "ViERender::RemoveRenderer(-1)",
                   "ViECapture::SetLocalVideoWindow(4097,localView)"}));
  EXPECT_EQ(machine_->m_pRemoteView.load(), &remoteView_);
  // The renderer reports sizes through the machine.
  ASSERT_NE(engine_->sizeCallback(2), nullptr);
}

// The arguments are camera index, format index, frame rate, rotate code and force. With no call
// running, the choice is stored and the engine is left alone.
TEST_F(CallMediaTest, CameraChoiceWithoutACallIsOnlyRemembered) {
  engine_->clearCalls();
  EXPECT_EQ(machine_->selectCamera(0, 1, 12, 0, false), 0);
  EXPECT_TRUE(engine_->calls().empty());
  ASSERT_NE(machine_->GetCurrentCameraCapability(), nullptr);
  // Format index 1 of the front camera is 640x480, so this shows that the format was remembered
  // along with the camera.
  EXPECT_EQ(machine_->GetCurrentCameraCapability()->width, 640);
  // The back camera has no formats.
  EXPECT_EQ(machine_->selectCamera(1, 0, 15, 0, false), 0);
  EXPECT_STREQ(machine_->GetCurrentCameraInfo()->name, "Back Camera");
  EXPECT_EQ(machine_->GetCurrentCameraCapability(), nullptr);
  // With no call, even an index past the last camera is accepted, and the current camera then
  // reads as null. Callers have to check for that. During a forced switch in a call the old choice
  // stays instead.
  EXPECT_EQ(machine_->selectCamera(2, 0, 15, 0, false), 0);
  EXPECT_EQ(machine_->GetCurrentCameraInfo(), nullptr);
}

// Rotate codes 1 to 4 stand for 0, 90, 180 and 270 degrees, that is (code - 1) * 90. Codes outside
// the range, such as 7 and -2, turn the picture to 0.
TEST_F(CallMediaTest, SameCameraWithoutForceOnlyTurnsThePicture) {
  AddCall("video", 1, 2, kRunningCapture, true, true);
  const std::vector<std::pair<int32_t, int32_t>> rotations = {{1, 0},   {2, 90}, {3, 180},
                                                              {4, 270}, {7, 0},  {-2, 0}};
  for (const auto& [code, degrees] : rotations) {
    engine_->clearCalls();
    EXPECT_EQ(machine_->selectCamera(0, 0, 15, code, false), 0);
    // One engine call per selection: the running capture 8192 is neither stopped nor started
    // again.
    EXPECT_EQ(engine_->calls(),
              Lines{"ViECapture::SetRotateCapturedFrames(8192," + std::to_string(degrees) + ")"});
  }
}

// The outgoing call's invite took capture device 4097 for its preview: the switches get 4098 on.
TEST_F(CallMediaTest, ForcedCameraSwitchRestartsTheCaptureAndResizesTheSendCodec) {
  QVcallsession* call = AddCall("video", 1, 2, kRunningCapture, true, true);
  // Gives the machine its windows before the switch, so the new capture device can be attached to
  // localView.
  machine_->setVideoView(&remoteView_, &frontView_);
  engine_->clearCalls();
  // Rotate code 0: the camera's own orientation (90 for the front camera).
  EXPECT_EQ(machine_->selectCamera(0, 1, 12, 0, true), 0);
  // The order matters as well as the calls: the camera is looked up first, the old device is
  // stopped and released before the new one is allocated, and the send codec is resized last to
  // match the new format. The lower and upper rates are half and one and a half times the start
  // rate: 516 gives 258 and 774.
  EXPECT_EQ(
      engine_->calls(),
      (Lines{"ViECapture::GetCaptureDevice(0,256,256)", "ViECapture::StopCapture(8192)",
             "ViECapture::ReleaseCaptureDevice(8192)",
             "ViECapture::AllocateCaptureDevice(front-id,256)",
             "ViECapture::ConnectCaptureDevice(4098,2)", "ViECapture::GetOrientation(front-id)",
             "ViECapture::SetRotateCapturedFrames(4098,90)",
             "ViECapture::StartCapture(4098,640,480,12,0,5,0,0)",
             "ViECapture::SetLocalVideoWindow(4098,localView)", "ViECodec::GetSendCodec(2)",
             // 640x480@12: 516 kbit/s, from 258 to 774
             "ViECodec::SetSendCodec(2,120,0,640,480,12,516,258,774)"}));
  EXPECT_EQ(call->m_CaptureDeviceId, 4098);

  // A bit rate set by the client wins over the formula.
  machine_->setVideoBitRates(400);
  engine_->clearCalls();
  EXPECT_EQ(machine_->selectCamera(0, 0, 15, 1, true), 0);
  // The client's 400 replaces the computed rate, and the limits follow it: 200 and 600.
  EXPECT_EQ(engine_->calls().back(), "ViECodec::SetSendCodec(2,120,0,352,288,15,400,200,600)");
  // This is the second switch, so the device is 4099. Rotate code 1 means 0 degrees, and the
  // camera's own 90 is not used.
  EXPECT_EQ(engine_->calls("ViECapture::SetRotateCapturedFrames"),
            Lines{"ViECapture::SetRotateCapturedFrames(4099,0)"});
}

// Without a format there is no size to capture or encode. The new device is still allocated and
// turned by code 4, 270 degrees, but no capture is started and the send codec is not touched.
TEST_F(CallMediaTest, CameraWithoutFormatsIsSwitchedToButNotStarted) {
  AddCall("video", 1, 2, kRunningCapture, true, true);
  engine_->clearCalls();
  EXPECT_EQ(machine_->selectCamera(1, 0, 15, 4, true), 0);
  EXPECT_TRUE(engine_->calls("ViECapture::StartCapture").empty());
  EXPECT_TRUE(engine_->calls("ViECodec::").empty());
  EXPECT_EQ(engine_->calls("ViECapture::SetRotateCapturedFrames"),
            Lines{"ViECapture::SetRotateCapturedFrames(4098,270)"});
}

// The lookup of the camera comes before anything is stopped. When it fails the running capture
// goes on, the front camera stays chosen, and the result is still 0.
TEST_F(CallMediaTest, MissingCameraLeavesTheChoiceUnchanged) {
  AddCall("video", 1, 2, kRunningCapture, true, true);
  engine_->clearCalls();
  EXPECT_EQ(machine_->selectCamera(5, 0, 15, 1, true), 0);
  EXPECT_EQ(engine_->calls(), Lines{"ViECapture::GetCaptureDevice(5,256,256)"});
  EXPECT_STREQ(machine_->GetCurrentCameraInfo()->name, "Front Camera");
}

TEST_F(CallMediaTest, LocalCameraOnRestartsItUnrotatedAndOffStopsIt) {
  AddCall("video", 1, 2, kRunningCapture, true, true);
  // A rotation is chosen beforehand so that the 0 expected after the restart cannot be just the
  // earlier value.
  EXPECT_EQ(machine_->selectCamera(0, 0, 15, 3, false), 0);  // 180 degrees
  engine_->clearCalls();
  EXPECT_EQ(machine_->setLocalCamera("video", true), 0);
  EXPECT_EQ(engine_->calls("ViECapture::SetRotateCapturedFrames"),
            Lines{"ViECapture::SetRotateCapturedFrames(4098,0)"});
  engine_->clearCalls();
  // A failed stop must not keep the device: the release is still expected after it, and the caller
  // gets the -1 of the stop.
  engine_->setResult("ViECapture::StopCapture", -1);
  EXPECT_EQ(machine_->setLocalCamera("video", false), -1) << "the engine's failure is passed back";
  EXPECT_EQ(engine_->calls(),
            (Lines{"ViECapture::StopCapture(4098)", "ViECapture::ReleaseCaptureDevice(4098)"}));
  EXPECT_EQ(machine_->setLocalCamera("nobody", true), kCallNoSession);
  EXPECT_EQ(machine_->setLocalCamera(nullptr, false), kCallNoSession);
}

TEST_F(CallMediaTest, MediaTraceIsSwitchedByTheMachine) {
  // The result is 0 even for a log path in a directory that is not expected to exist, so callers
  // cannot tell from it whether a log is written.
  EXPECT_EQ(machine_->setMediaTrace(true, "/nonexistent-dir/qvmediaConsole.log", nullptr), 0);
  EXPECT_EQ(machine_->setMediaTrace(false, nullptr, nullptr), 0);
}

}  // namespace

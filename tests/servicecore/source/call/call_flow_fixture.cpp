/*
 * Drives whole calls step by step: a test posts a peer message or a client request, the machine
 * handles it inside DispatchPending, and the effects are kept as text. Signalling goes to the
 * machine's own log, client callbacks go to a global report list, and both are also added to a
 * global timeline that keeps their relative order. Media requests stay in the recording engine.
 * Taking a record empties it, so an expectation covers what happened since the previous take.
 */
#include "tests/servicecore/source/call/call_flow_fixture.h"

#include <mutex>

#include "platform/base/clock.h"
#include "tests/servicecore/source/call/call_media_fixture.h"

namespace {

// Guards both lists below, so a report enters them in one step. The lists are global because the
// callbacks set in SetUp capture nothing and have no fixture to write to.
std::mutex g_flowReportLock;
std::vector<std::string> g_flowReports;
std::vector<std::string> g_flowTimeline;

void AddFlowReport(const std::string& line) {
  std::lock_guard guard(g_flowReportLock);
  g_flowReports.push_back(line);
  g_flowTimeline.push_back(line);
}

void AddFlowSent(const std::string& line) {
  std::lock_guard guard(g_flowReportLock);
  g_flowTimeline.push_back("sent " + line);
}

}  // namespace

int SignallingLogMachine::SendCallSignalling(const CallMsg& message) {
  // A message with id 19, status 0 and a description becomes "19 0 sdp" here and "sent 19 0 sdp"
  // in the timeline; without a description it is "19 0".
  const std::string line = std::to_string(message.GetMsgID()) + " " + std::to_string(message.GetStatus()) +
                           (message.m_pData ? " sdp" : "");
  // AddFlowSent releases the global lock before m_SentLock is taken, so the two locks are never
  // held together here.
  AddFlowSent(line);
  std::lock_guard guard(m_SentLock);
  m_Sent.push_back(line);
  return 0;
}

std::vector<std::string> SignallingLogMachine::TakeSent() {
  std::lock_guard guard(m_SentLock);
  std::vector<std::string> taken;
  taken.swap(m_Sent);
  return taken;
}

void CallFlowTest::SetUp() {
  // The global lists outlive a fixture, so lines left by the previous test in the same process
  // have to go first.
  TakeReports();
  TakeTimeline();
  clock_ = std::make_shared<foundation::VirtualClock>(kStart);
  // Installed before the core and the machine are built, so that Advance, not real time, decides
  // when a state timer is due.
  foundation::setClock(clock_);
  engine_ = std::make_unique<RecordingEngine>();
  engine_->setAudioCodecs(
      {CallMediaTest::AudioCodec(0, "PCMU", 8000), CallMediaTest::AudioCodec(18, "G729", 8000),
       CallMediaTest::AudioCodec(106, "telephone-event", 8000)});
  engine_->setVideoCodecs({CallTestVideoCodec(120, mediaengine::kVideoCodecVP8),
                           CallTestVideoCodec(96, mediaengine::kVideoCodecH264)});
  engine_->setCameras({{"Front Camera", "front-id", {{352, 288, 15}}, 90}});
  // Recorded calls then show these views by a fixed name, which the expected lines can spell out.
  engine_->nameWindow(&localView_, "localView");
  engine_->nameWindow(&remoteView_, "remoteView");

  core_ = std::make_unique<QVCore>(QVCoreServices{});
  QVCoreCallbacks& callbacks = core_->m_callbacks;
  callbacks.onIncomingCallReceived = [](QVCore*, int32_t type, const char* callId, const char* number) {
    AddFlowReport("incoming " + std::string(callId) + " " + std::to_string(type) + " " + number);
  };
  callbacks.onCallProceeding = [](QVCore*, const char* callId) { AddFlowReport("proceeding " + std::string(callId)); };
  callbacks.onCallAlerting = [](QVCore*, const char* callId) { AddFlowReport("alerting " + std::string(callId)); };
  callbacks.onCallAnswered = [](QVCore*, const char* callId) { AddFlowReport("answered " + std::string(callId)); };
  callbacks.onCallReleased = [](QVCore*, const char* callId, int32_t reason) {
    AddFlowReport("released " + std::string(callId) + " " + std::to_string(reason));
  };
  callbacks.call_dtmfReceived = [](QVCore*, const char* callId, char digit) {
    AddFlowReport("dtmf " + std::string(callId) + " " + std::string(1, digit));
  };
  callbacks.onSwitchCallMediaTypeRequest = [](QVCore*, const char* callId, int32_t video) {
    AddFlowReport("switch request " + std::string(callId) + " " + std::to_string(video));
  };
  callbacks.onSwitchCallMediaTypeResponse = [](QVCore*, const char* callId, int32_t video) {
    AddFlowReport("switch response " + std::string(callId) + " " + std::to_string(video));
  };
  machine_ = std::make_unique<SignallingLogMachine>(core_.get());
  machine_->PrepareCallStateMachine();
  machine_->setSelfSipNo("8001");
  machine_->selectCamera(0, 0, 15, -1, false);
  machine_->setVideoView(&remoteView_, &localView_);
  // Drops what the setup itself asked of the engine, so a test's first TakeCalls starts with its
  // own call.
  engine_->clearCalls();
}

void CallFlowTest::TearDown() {
  // The machine goes first because it holds a raw pointer to the core, and because the two checks
  // below count what it failed to give back. They also cover tests that end in the middle of a
  // call.
  machine_.reset();
  EXPECT_EQ(engine_->liveVoiceEngines() + engine_->liveVideoEngines(), 0);
  EXPECT_EQ(engine_->outstandingReferences(), 0);
  core_.reset();
  engine_.reset();
  clock_->shutdown();
  foundation::setClock(nullptr);
}

void CallFlowTest::Receive(uint32_f id, const std::string& callId, uint32_f status) {
  CallMsg message(id, status);
  message.m_CallID = callId;
  message.m_Caller = "8002";
  message.m_Called = "8001";
  machine_->PostCallMsg(message);
  Run();
}

void CallFlowTest::ReceiveSdp(uint32_f id, const std::string& callId,
                              const std::vector<TestSdpMedia>& media) {
  CallMsg message(id, 0);
  message.m_CallID = callId;
  message.m_Caller = "8002";
  message.m_Called = "8001";
  message.m_pData = TestSdp("127.0.0.1", media);
  machine_->PostCallMsg(message);
  Run();
}

void CallFlowTest::ReceiveWithSdp(uint32_f id, const std::string& callId, bool video, int audioPort,
                                  int videoPort) {
  std::vector<TestSdpMedia> media = {
      {1, audioPort, {0, 106}, {"rtpmap:0 PCMU/8000", "rtpmap:106 telephone-event/8000"}}};
  if (video) media.push_back({2, videoPort, {96}, {"rtpmap:96 H264/90000", "rtcp-fb:96 nack"}});
  ReceiveSdp(id, callId, media);
}

std::string CallFlowTest::StateOf(const std::string& callId) {
  QVcallsession* session = machine_->FindSession(callId);
  // An empty name means that no session has this id, which is how the tests check that a call has
  // ended.
  return session ? session->GetCurStateName() : "";
}

std::vector<std::string> CallFlowTest::TakeReports() {
  std::lock_guard guard(g_flowReportLock);
  std::vector<std::string> taken;
  taken.swap(g_flowReports);
  return taken;
}

std::vector<std::string> CallFlowTest::TakeTimeline() {
  std::lock_guard guard(g_flowReportLock);
  std::vector<std::string> taken;
  taken.swap(g_flowTimeline);
  return taken;
}

std::vector<std::string> CallFlowTest::TakeCalls(const std::string& prefix) {
  // A prefix filters what is returned but not what is cleared: TakeCalls("ViEBase::Stop") also
  // discards the recorded audio calls.
  std::vector<std::string> taken = prefix.empty() ? engine_->calls() : engine_->calls(prefix);
  engine_->clearCalls();
  return taken;
}

void CallFlowTest::Talking(const std::string& callId, bool video) {
  machine_->makeCall(callId.c_str(), video ? 1 : 0, "8002");
  Run();
  Receive(CallMsg_ProtoBuf_180Ring, callId);
  ReceiveWithSdp(CallMsg_ProtoBuf_200OK, callId, video);
  // A failed ASSERT returns from this helper only; the test goes on, with the records below left
  // uncleared. The timeline is not cleared on success either, so tests that read it empty it
  // themselves.
  ASSERT_EQ(StateOf(callId), "stVoipTalking");
  Sent();
  TakeReports();
  engine_->clearCalls();
}

void CallFlowTest::Answered(const std::string& callId, bool video) {
  ReceiveWithSdp(CallMsg_ProtoBuf_Invite, callId, video);
  machine_->alertingCall(callId.c_str());
  machine_->acceptCall(callId.c_str(), video ? 1 : 0);
  Run();
  Receive(CallMsg_ProtoBuf_ACK, callId);
  ASSERT_EQ(StateOf(callId), "stVoipTalking");
  Sent();
  TakeReports();
  engine_->clearCalls();
}

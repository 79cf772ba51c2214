/*
 * Builds the test bench for the call tests: a virtual clock, a recording engine, a core with
 * client callbacks and a call state machine on top. SetUp creates them in that order because each
 * layer uses the ones before it, and TearDown takes the machine down first. Calls enter through
 * the machine's queue, which AddCall dispatches by hand; what comes out is read back as text from
 * the queue, the client reports or the engine's call list. The reports live in a global list
 * behind a lock, since the callbacks capture nothing.
 */
#include "tests/servicecore/source/call/call_media_fixture.h"

#include <cstdio>
#include <cstring>

#include "platform/base/clock.h"
#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

// Reports can arrive on another thread, as the remote picture size does, so both the callbacks and
// the tests go through this lock.
std::mutex g_callReportLock;
std::vector<std::string> g_callReports;

void AddCallReport(const std::string& line) {
  std::lock_guard guard(g_callReportLock);
  g_callReports.push_back(line);
}

}  // namespace

mediaengine::VideoCodec CallTestVideoCodec(uint8_t payloadType, mediaengine::VideoCodecType type) {
  mediaengine::VideoCodec codec;
  codec.plType = payloadType;
  codec.codecType = type;
  codec.width = 352;
  codec.height = 288;
  codec.maxFramerate = 15;
  codec.startBitrate = 300;
  return codec;
}

void CallMediaTest::SetUp() {
  {
    // The list is global and outlives each test object, so reports of the previous test must be
    // dropped here.
    std::lock_guard guard(g_callReportLock);
    g_callReports.clear();
  }
  // Installed before the core and machine exist, so that they start on virtual time. It begins at
  // kStart, which the tests use to work out durations.
  clock_ = std::make_shared<foundation::VirtualClock>(kStart);
  foundation::setClock(clock_);
  engine_ = std::make_unique<RecordingEngine>();
  engine_->setAudioCodecs({AudioCodec(0, "PCMU", 8000), AudioCodec(18, "G729", 8000),
                           AudioCodec(106, "telephone-event", 8000)});
  engine_->setVideoCodecs({CallTestVideoCodec(120, mediaengine::kVideoCodecVP8),
                           CallTestVideoCodec(96, mediaengine::kVideoCodecH264)});
  engine_->setCameras({{"Front Camera", "front-id", {{352, 288, 15}, {640, 480, 12}}, 90},
                       {"Back Camera", "back-id", {}, 270}});
  // The two int members only lend their addresses as window handles. Naming them makes the
  // recorded calls show "localView" instead of an address that changes from run to run.
  engine_->nameWindow(&frontView_, "localView");
  engine_->nameWindow(&remoteView_, "remoteView");

  core_ = std::make_unique<QVCore>(QVCoreServices{});
  core_->m_callbacks.onCallReleased = [](QVCore*, const char* callId, int32_t reason) {
    AddCallReport("released " + std::string(callId) + " " + std::to_string(reason));
  };
  core_->m_callbacks.call_dtmfReceived = [](QVCore*, const char* callId, char digit) {
    AddCallReport("dtmf " + std::string(callId) + " " + std::string(1, digit));
  };
  core_->m_callbacks.onRemoteVideoRatio = [](QVCore*, const char* id, int32_t width, int32_t height,
                                             bool conference, const char* member) {
    AddCallReport("ratio " + std::string(id) + " " + std::to_string(width) + "x" +
                  std::to_string(height) + " " + std::to_string(conference) + " [" + member + "]");
  };
  // The codecs and cameras must be set before this point, because the machine reads them from the
  // engine when it is prepared.
  machine_ = std::make_unique<QVCallStateMachine>(core_.get());
  machine_->PrepareCallStateMachine();
}

void CallMediaTest::TearDown() {
  // The machine holds a plain pointer to the core, so it goes before core_. The engine object
  // stays alive a little longer so that its counts can show any engine or interface reference the
  // machine did not give back.
  machine_.reset();  // deletes the engines
  EXPECT_EQ(engine_->liveVoiceEngines() + engine_->liveVideoEngines(), 0);
  EXPECT_EQ(engine_->outstandingReferences(), 0);
  core_.reset();
  engine_.reset();
  clock_->shutdown();
  foundation::setClock(nullptr);
}

QVcallsession* CallMediaTest::AddCall(const std::string& callId, int audioChannel, int videoChannel,
                                      int captureId, bool video, bool outgoing) {
  if (outgoing) {
    machine_->makeCall(callId.c_str(), video ? 1 : 0, "8002");
  } else {
    CallMsg invite(CallMsg_ProtoBuf_Invite, 0);
    invite.m_CallID = callId;
    invite.m_Caller = "8002";
    // An invite always carries a description; an empty one offers nothing.
    invite.m_pData = std::make_shared<SdpSession>();
    machine_->PostCallMsg(invite);
  }
  machine_->DispatchPending();
  QVcallsession* session = machine_->FindSession(callId);
  if (!session) return nullptr;
  // The media fields are written straight into the session, so a test picks its own channel and
  // capture numbers without any negotiation. This comes after the dispatch, since the session
  // exists only then.
  session->m_channelidAudio = audioChannel;
  session->m_channelidVideo = videoChannel;
  session->m_CaptureDeviceId = captureId;
  session->m_HaveVideo = video;
  return session;
}

std::vector<std::string> CallMediaTest::TakeQueued() {
  std::vector<std::string> lines;
  // Messages are taken out, not dispatched, until a non-zero result says that the queue is empty.
  // A release of call "c" with status 486 reads "22 486 c 0".
  for (;;) {
    CallMsg message(0, 0);
    if (machine_->GetCallMessage(message) != 0) break;
    lines.push_back(std::to_string(message.GetMsgID()) + " " + std::to_string(message.GetStatus()) +
                    " " + message.m_CallID + " " + std::to_string(message.m_CallType));
  }
  return lines;
}

std::vector<std::string> CallMediaTest::Reports() {
  std::lock_guard guard(g_callReportLock);
  return g_callReports;
}

mediaengine::CodecInst CallMediaTest::AudioCodec(int payloadType, const char* name, int rate) {
  mediaengine::CodecInst codec;
  codec.pltype = payloadType;
  std::snprintf(codec.plname, sizeof codec.plname, "%s", name);
  codec.plfreq = rate;
  return codec;
}

std::vector<mediaengine::CodecInst> CallMediaTest::FullAudioCodecs() {
  return {AudioCodec(0, "PCMU", 8000),   AudioCodec(8, "PCMA", 8000),    AudioCodec(97, "ILBC", 8000),
          AudioCodec(105, "AMR", 8000),  AudioCodec(18, "G729", 8000),   AudioCodec(111, "SILK", 8000),
          AudioCodec(112, "SILK", 12000), AudioCodec(113, "SILK", 16000), AudioCodec(106, "telephone-event", 8000)};
}

void CallMediaTest::UseAudioCodecs(const std::vector<mediaengine::CodecInst>& codecs) {
  // Reset first: assigning the new machine directly would build it while the old one was still
  // alive, and the engine's codec list would change under a running machine.
  machine_.reset();
  engine_->setAudioCodecs(codecs);
  machine_ = std::make_unique<QVCallStateMachine>(core_.get());
  machine_->PrepareCallStateMachine();
}

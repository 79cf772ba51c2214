// Two facades call each other through the loopback service, with the real call control and the
// real voice engine: signalling over TCP, voice over RTP on 127.0.0.1. The core and the media
// engine are one per process, so the caller, A, runs in a child process: this test binary again,
// running only the calling side below, pointed at the parent's service. B answers in the parent.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "media/QVMedia.h"
#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/audio_device/synthetic_voice.h"
#include "media/engine/interface/engine_factory.h"
#include "media/engine/video/video_engine_impl.h"
#include "media/engine/video_capture/test_frame_capturer.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/voice_engine_impl.h"
#include "platform/foundation/files.h"
#include "tests/KRTiPhoneSDK/call_fixture.h"
#include "tests/KRTiPhoneSDK/lockstep_fixture.h"
#include "tests/KRTiPhoneSDK/two_clients_fixture.h"
#include "tests/servicecore/loopback/LoopbackCalls.h"
#include "servicecore/source/call/CallScript.h"

namespace {

constexpr const char* kCallerPortVariable = "VELQO_CALL_PEER_PORT";
constexpr const char* kCallerFolderVariable = "VELQO_CALL_PEER_FOLDER";
constexpr const char* kCallerFilter = "TwoClientsCaller.CallsHangsUpAndIsRefused";
constexpr const char* kVideoCallerFilter = "TwoClientsVideoCaller.CallsWithVideoUntilThePeerHangsUp";
constexpr const char* kLockstepFile = "/audio-lockstep";
constexpr int kAnswererSide = 0, kCallerSide = 1;
constexpr int kVoiceRate = 8000;
constexpr int64_t kTalkTicks = 300;  // three seconds of the engines' 10 ms ticks
constexpr int64_t kDigitTicks = 50;  // the time a digit's packets take, and more
// Video calls: the test camera's first format, two seconds of its pictures each way, H.264 only.
constexpr int kVideoWidth = 352;
constexpr int kVideoHeight = 288;
constexpr size_t kVideoFrames = 30;
constexpr uint8_t kH264PayloadType = 96;
constexpr uint8_t kVp8PayloadType = 120;
constexpr uint64_t kVp8CodecNumber = 7;
constexpr int64_t kVideoCallType = 1;
constexpr const char* kCallerSawVideo = "/a-saw-video";

// driveUntil moving the virtual clock on only a little while nothing happens: a call's timers
// stay close to its media's real time.
bool driveCallUntil(testkit::Harness& h, const std::function<bool()>& done, double seconds) {
  return driveUntil(h, done, seconds, 0.05);
}

void talkFor(testkit::Harness& h, double seconds) { driveCallUntil(h, [] { return false; }, seconds); }

// How long a call placed waits for its callee: should neither an answer nor a refusal come, it
// fails by itself once its invite's and then its ringing's timers have run out.
double unansweredCallSeconds() {
  return (CallStateTimerMs(stOutSendInviteWaitCTAlerting) + CallStateTimerMs(stOutRecv180WaitCTAnswer)) / 1000.0;
}

bool hasEvent(const RecordingCallDelegate& delegate, uint32_t status) {
  for (const VoIPCall& call : delegate.events) {
    if (call.callStatus == status) return true;
  }
  return false;
}

// "call status/reason" of each call event, for a failure's message.
std::string eventsText(const RecordingCallDelegate& delegate) {
  std::string text;
  for (const VoIPCall& call : delegate.events)
    text += call.callID + " " + std::to_string(call.callStatus) + "/" + std::to_string(call.reason) + "; ";
  return text;
}

// The status of the newest call event; kVoIPCallProceeding before any.
uint32_t lastStatus(const RecordingCallDelegate& delegate) {
  return delegate.events.empty() ? kVoIPCallProceeding : delegate.events.back().callStatus;
}

void writeSamples(const std::string& path, const std::vector<int16_t>& samples, size_t from) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (from < samples.size()) {
    out.write(reinterpret_cast<const char*>(samples.data() + from),
              static_cast<std::streamsize>((samples.size() - from) * sizeof(int16_t)));
  }
}

std::vector<int16_t> readSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
  return samples;
}

// Sent RTP packets of this process by payload type.
using SentPayloads = std::array<std::atomic<int>, 128>;

// One side of a call: the facade over the real call control and voice engine, speaking the
// synthetic voice and keeping what it plays. With video, the video engine too, a test camera
// filming numbered pictures and a view recording what the peer films.
class CallPeerTest : public TwoClientsTest {
 protected:
  explicit CallPeerTest(bool video = false) : video_(video) {}

  void SetUp() override {
    TwoClientsTest::SetUp();
    mediaengine::Environment environment;
    auto device = [this]() -> std::unique_ptr<mediaengine::AudioDeviceModule> {
      auto voice = mediaengine::FileAudioDevice::voice();
      device_ = voice.get();
      return voice;
    };
    if (video_) {
      environment.audioDevice = device;
    } else {
      // The two ends' voice is compared: both engines tick together (see AudioLockstep).
      const char* callerFolder = std::getenv(kCallerFolderVariable);
      lockstep_ = callerFolder
                      ? std::make_unique<AudioLockstep>(std::string(callerFolder) + kLockstepFile, kCallerSide, false)
                      : std::make_unique<AudioLockstep>(h().sandboxRoot() + kLockstepFile, kAnswererSide, true);
      ASSERT_TRUE(lockstep_->mapped());
      lockstep_->install(environment, device);
    }
    std::function<mediaengine::VideoEngine*()> videoEngine;
    if (video_) {
      auto camera = camera_;
      auto view = view_;
      auto sent = sent_;
      environment.captureDevices = [camera] {
        return std::vector<std::shared_ptr<mediaengine::VideoCaptureDevice>>{camera};
      };
      environment.renderer = [view](int, void* window) -> std::shared_ptr<mediaengine::VideoRenderSink> {
        return window == view.get() ? view : nullptr;
      };
      environment.impairment = [sent](uint8_t payloadType, uint16_t) {
        ++(*sent)[payloadType & 127];
        return false;
      };
      videoEngine = mediaengine::createVideoEngine;
    }
    useRealCalls(environment, videoEngine);
  }

  void TearDown() override {
    TwoClientsTest::TearDown();
    camera_->stop();
  }

  bool drive(const std::function<bool()>& done, double seconds) override { return driveCallUntil(h(), done, seconds); }

  void logIn(const char* account, const char* token) {
    ASSERT_NO_FATAL_FAILURE(logInAs(account, token, delegate_));
    // What arrives is compared with what was said: gain control, echo control and noise
    // suppression would change it, so they are off.
    for (uint64_t type = 0; type <= 2; ++type) voip().setAudioConfigEnabledWithType(type, false, 0);
    if (video_) {
      EXPECT_EQ(voip().setVideoView(view_.get(), nullptr), 0);
      voip().setCodecEnabledWithCodec(kVp8CodecNumber, false);
    }
  }

  // The peer's pictures in this side's view: enough of them, at the camera's size, in the order
  // filmed and close to what was filmed; and this side sent H.264 only.
  void expectVideoCameThrough() {
    const auto frames = view_->frames();
    EXPECT_GE(frames.size(), kVideoFrames);
    int64_t last = -1;
    size_t outOfOrder = 0;
    double worstPsnr = 99.0;
    for (const auto& frame : frames) {
      EXPECT_EQ(frame.width, kVideoWidth);
      EXPECT_EQ(frame.height, kVideoHeight);
      if (frame.number <= last) ++outOfOrder;
      last = frame.number;
      worstPsnr = std::min(worstPsnr, frame.psnr);
    }
    EXPECT_EQ(outOfOrder, 0u) << "pictures repeated or out of order";
    EXPECT_GE(worstPsnr, 30.0) << "a picture far from what was filmed (or without its number)";
    EXPECT_GT((*sent_)[kH264PayloadType].load(), 0);
    EXPECT_EQ((*sent_)[kVp8PayloadType].load(), 0);
  }

  // Whether the delegate was told the call's remote picture size.
  bool toldVideoSize(const std::string& callId) const {
    const std::string size = " " + std::to_string(kVideoWidth) + " " + std::to_string(kVideoHeight);
    return std::any_of(delegate_->others.begin(), delegate_->others.end(), [&](const std::string& other) {
      return other.rfind("ratio " + callId + " ", 0) == 0 && other.size() > size.size() &&
             other.compare(other.size() - size.size(), size.size(), size) == 0;
    });
  }

  QVVoIPManagerImplement& voip() { return *facade().VoIPManagerImp(); }
  // Samples so far: what the microphone gave and what the loudspeaker got (the engine's own device).
  std::vector<int16_t> spoken() const { return device_ ? device_->recorded() : std::vector<int16_t>{}; }
  std::vector<int16_t> heard() const { return device_ ? device_->played() : std::vector<int16_t>{}; }

  std::shared_ptr<RecordingCallDelegate> delegate_ = std::make_shared<RecordingCallDelegate>();
  mediaengine::FileAudioDevice* device_ = nullptr;  // owned by the voice engine
  const bool video_;
  std::shared_ptr<mediaengine::TestFrameCapturer> camera_ = std::make_shared<mediaengine::TestFrameCapturer>();
  std::shared_ptr<mediaengine::RecordingRenderer> view_ = std::make_shared<mediaengine::RecordingRenderer>();
  std::shared_ptr<SentPayloads> sent_ = std::make_shared<SentPayloads>();
  std::unique_ptr<AudioLockstep> lockstep_;  // voice calls only
};

// The calling side, A, in the child process. Skipped when run on its own.
class TwoClientsCaller : public CallPeerTest {};

TEST_F(TwoClientsCaller, CallsHangsUpAndIsRefused) {
  const char* port = std::getenv(kCallerPortVariable);
  const char* folder = std::getenv(kCallerFolderVariable);
  if (!port || !folder) GTEST_SKIP() << "the calling side of TwoClientsCall, started by it";
  foundation::files::writeAtomic(sdkBundle() + "/ServerAddr.xml", serverFile("127.0.0.1", std::atoi(port)));
  logIn(kAccount, kToken);

  // A voice call that B answers: three seconds of voice each way, a digit, then A hangs up.
  const std::string first = voip().makeCallWithType(0, kPeer);
  ASSERT_TRUE(driveCallUntil(h(), [&] { return hasEvent(*delegate_, kVoIPCallAnswered); }, unansweredCallSeconds()));
  lockstep_->markAnswered();
  // Three seconds from when both sides know the call is answered.
  int64_t answered = -1;
  ASSERT_TRUE(driveCallUntil(h(), [&] {
    answered = lockstep_->lastAnswerTick();
    return answered >= 0 && lockstep_->ticks() >= answered + kTalkTicks;
  }, 60)) << "answered at tick " << answered;
  writeSamples(std::string(folder) + "/a-spoken.raw", spoken(), lockstep_->recordedAt(answered));
  writeSamples(std::string(folder) + "/a-heard.raw", heard(), lockstep_->playedAt(answered));
  EXPECT_EQ(voip().sendDTMF(first, "7"), 0);
  const int64_t digitSent = lockstep_->ticks();
  ASSERT_TRUE(driveCallUntil(h(), [&] { return lockstep_->ticks() >= digitSent + kDigitTicks; }, 60));
  // B goes on playing after A hangs up: it no longer waits for A.
  lockstep_->withdraw();
  EXPECT_EQ(voip().releaseCall(first), 0);
  talkFor(h(), 0.5);
  delegate_->events.clear();

  // B refuses the next call as busy.
  const std::string second = voip().makeCallWithType(0, kPeer);
  ASSERT_TRUE(driveCallUntil(h(), [&] { return hasEvent(*delegate_, kVoIPCallFailed); }, unansweredCallSeconds()))
      << "call '" << second << "', events: " << eventsText(*delegate_);
  for (const VoIPCall& event : delegate_->events) {
    if (event.callStatus == kVoIPCallFailed) {
      EXPECT_EQ(event.reason, kQVReleaseReasonBusy);
    }
  }
  EXPECT_FALSE(hasEvent(*delegate_, kVoIPCallAnswered));
}

// The calling side of a video call, A, in the child process. Skipped when run on its own.
class TwoClientsVideoCaller : public CallPeerTest {
 protected:
  TwoClientsVideoCaller() : CallPeerTest(true) {}
};

TEST_F(TwoClientsVideoCaller, CallsWithVideoUntilThePeerHangsUp) {
  const char* port = std::getenv(kCallerPortVariable);
  const char* folder = std::getenv(kCallerFolderVariable);
  if (!port || !folder) GTEST_SKIP() << "the calling side of TwoClientsVideoCall, started by it";
  foundation::files::writeAtomic(sdkBundle() + "/ServerAddr.xml", serverFile("127.0.0.1", std::atoi(port)));
  logIn(kAccount, kToken);

  const std::string call = voip().makeCallWithType(kVideoCallType, kPeer);
  ASSERT_TRUE(driveCallUntil(h(), [&] { return hasEvent(*delegate_, kVoIPCallAnswered); }, 20));
  // B hangs up once both sides have seen enough of the other's camera and were told its size
  // (the size is told from a thread of its own, which drops it once the call is gone).
  ASSERT_TRUE(driveCallUntil(h(), [&] { return view_->count() >= kVideoFrames && toldVideoSize(call); }, 20))
      << view_->count() << " pictures here";
  foundation::files::writeAtomic(std::string(folder) + kCallerSawVideo, "yes");
  ASSERT_TRUE(driveCallUntil(h(), [&] { return lastStatus(*delegate_) == kVoIPCallReleased; }, 30));
  EXPECT_EQ(delegate_->events.back().reason, 0);
  expectVideoCameThrough();
  EXPECT_TRUE(toldVideoSize(call));
}

// The answering side, B, in this process.
class TwoClientsCall : public CallPeerTest {
 protected:
  explicit TwoClientsCall(bool video = false) : CallPeerTest(video) {}

  void SetUp() override {
    CallPeerTest::SetUp();
    calls_ = std::make_unique<loopback::LoopbackCalls>(*service_, *comm_);
  }

  // The relay's handler runs on the service's thread: the relay goes once the service has
  // stopped (in the base's teardown, after the caller and the facade).
  void TearDown() override {
    CallPeerTest::TearDown();
    calls_.reset();
  }

  void startCaller(const char* filter = kCallerFilter) {
    ASSERT_TRUE(peer_.start(filter,
                            {std::string(kCallerPortVariable) + "=" + std::to_string(service_->port()),
                             std::string(kCallerFolderVariable) + "=" + h().sandboxRoot()}));
  }

  // Drives until `done` or until the caller has ended, whichever comes first: B's waits follow
  // the caller, whose own waits are bounded (the bound here only guards against a hang). Whether
  // `done` holds.
  bool driveWhileTheCallerRuns(const std::function<bool()>& done) {
    driveCallUntil(h(), [&] { return done() || callerEnded(); }, kCallerHangSeconds);
    return done();
  }
  bool callerEnded() {
    if (callerStatus_ < 0) callerStatus_ = peer_.status();
    return callerStatus_ >= 0;
  }

  // The call id of the newest incoming call; empty before one came.
  std::string incomingCall() const {
    for (auto event = delegate_->events.rbegin(); event != delegate_->events.rend(); ++event) {
      if (event->callStatus == kVoIPCallIncoming) return event->callID;
    }
    if (delegate_->incoming.empty()) return "";
    const std::string& line = delegate_->incoming.back();
    return line.substr(0, line.find('|'));
  }

  static constexpr double kCallerHangSeconds = 300;
  std::unique_ptr<loopback::LoopbackCalls> calls_;
  int callerStatus_ = -1;  // once it ended
};

// How well `heard` carries `spoken` over one and a half seconds from a second into the call. The
// playout delay may move meanwhile (the lockstep lets a packet come up to two ticks late, and the
// playout buffer follows the packets' transit), so one lag need not fit the whole: the whole is
// found within 400 ms either side, then each 100 ms piece at a lag of its own, within 40 ms of
// the whole's. A piece the play head moved in matches less well than the rest; a piece with
// sound lost or garbled matches far worse.
struct VoiceMatch {
  double meanCorrelation = 0.0;
  double worstCorrelation = 0.0;
  double energyRatio = 0.0;  // at the pieces' lags
  std::string lags;          // the pieces', for a failure's message
};

VoiceMatch voiceMatch(const std::vector<int16_t>& spoken, const std::vector<int16_t>& heard) {
  constexpr int kFrom = kVoiceRate;              // a second into the call
  constexpr int kCount = kVoiceRate * 3 / 2;     // one and a half seconds
  constexpr int kReach = kVoiceRate * 2 / 5;     // 400 ms either way
  constexpr int kPiece = kVoiceRate / 10;        // 100 ms
  constexpr int kPieceReach = kVoiceRate / 25;   // 40 ms either way
  if (spoken.size() < size_t{kFrom + kCount} || heard.size() < size_t{kFrom + kCount + kReach}) return {};
  const auto at = [](const std::vector<int16_t>& samples, int index) { return samples.begin() + index; };
  const std::vector<int16_t> said(at(spoken, kFrom), at(spoken, kFrom + kCount));
  const std::vector<int16_t> got(at(heard, kFrom - kReach), at(heard, kFrom + kCount + kReach));
  const int whole = mediaengine::bestCorrelation(said, got, 2 * kReach).lag;
  VoiceMatch match;
  match.worstCorrelation = 1.0;
  double saidEnergy = 0.0, gotEnergy = 0.0;
  for (int piece = 0; piece < kCount; piece += kPiece) {
    mediaengine::BestCorrelation best{-1.0, whole};
    for (int lag = std::max(0, whole - kPieceReach); lag <= std::min(2 * kReach, whole + kPieceReach); ++lag) {
      const double value = mediaengine::correlationAt(said.data() + piece, got.data() + piece, kPiece, lag);
      if (value > best.value) best = {value, lag};
    }
    match.meanCorrelation += best.value * kPiece / kCount;
    match.worstCorrelation = std::min(match.worstCorrelation, best.value);
    match.lags += " " + std::to_string(best.lag - kReach);
    saidEnergy += std::pow(mediaengine::rmsOf(said.data() + piece, kPiece), 2);
    gotEnergy += std::pow(mediaengine::rmsOf(got.data() + piece + best.lag, kPiece), 2);
  }
  match.energyRatio = saidEnergy > 0.0 ? std::sqrt(gotEnergy / saidEnergy) : 0.0;
  return match;
}

TEST_F(TwoClientsCall, VoiceFlowsBothWaysDigitsArriveAndABusyRefusalIsReported) {
  logIn(kPeer, "bob-token");
  const size_t threadsBefore = processThreads();
  startCaller();

  // B's waits on the caller last while it runs: on a loaded machine its start alone can take half
  // a minute.
  ASSERT_TRUE(driveWhileTheCallerRuns([&] { return !incomingCall().empty(); })) << "the caller ended first";
  const std::string first = incomingCall();
  ASSERT_EQ(delegate_->incoming.size(), 1u);
  EXPECT_EQ(delegate_->incoming[0].substr(0, first.size() + 7), first + "|alice|") << "the caller's account";
  EXPECT_EQ(voip().acceptCallWithType(first, 0), 0);
  ASSERT_TRUE(driveWhileTheCallerRuns([&] { return hasEvent(*delegate_, kVoIPCallAnswered); }));
  lockstep_->markAnswered();
  ASSERT_TRUE(driveWhileTheCallerRuns([&] { return lastStatus(*delegate_) == kVoIPCallReleased; }))
      << "A hangs up after three seconds";
  EXPECT_EQ(delegate_->events.back().reason, 0);
  EXPECT_EQ(delegate_->others, std::vector<std::string>{"dtmf " + first + " 7"});

  // Voice both ways: A's words in B's loudspeaker, B's in A's, each end's from the same moment.
  // B's are taken now, compared once the caller has ended: on a loaded machine the comparison
  // takes long, and B must refuse the next call meanwhile.
  const int64_t answered = lockstep_->lastAnswerTick();
  ASSERT_GE(answered, 0) << "the answers were not marked while both engines ran";
  const auto from = [](std::vector<int16_t> samples, size_t first) {
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(std::min(first, samples.size())));
    return samples;
  };
  const std::vector<int16_t> bSpoken = from(spoken(), lockstep_->recordedAt(answered));
  const std::vector<int16_t> bHeard = from(heard(), lockstep_->playedAt(answered));

  // The next call B refuses as busy.
  delegate_->events.clear();
  delegate_->incoming.clear();
  ASSERT_TRUE(driveWhileTheCallerRuns([&] { return !incomingCall().empty(); })) << "the caller ended first";
  EXPECT_EQ(voip().rejectCall(incomingCall(), kQVReleaseReasonBusy), 0);

  ASSERT_TRUE(driveWhileTheCallerRuns([&] { return callerEnded(); })) << "the caller did not finish";
  EXPECT_EQ(callerStatus_, 0);
  EXPECT_EQ(calls_->relayed().front(), std::string(kAccount) + " -> " + kPeer + " 1");

  const std::vector<int16_t> aSpoken = readSamples(h().sandboxRoot() + "/a-spoken.raw");
  const std::vector<int16_t> aHeard = readSamples(h().sandboxRoot() + "/a-heard.raw");
  // The call's codec is G.729 (the answer takes the offer's first): 0.85 on the pieces' mean. A
  // move of the play head by 30 ms leaves its piece above 0.6; 150 ms of silence takes one below
  // 0.35.
  for (const VoiceMatch& way : {voiceMatch(aSpoken, bHeard), voiceMatch(bSpoken, aHeard)}) {
    EXPECT_GE(way.meanCorrelation, 0.85) << "lags of the pieces:" << way.lags << "; waits given up here "
                                         << lockstep_->giveUps();
    EXPECT_GE(way.worstCorrelation, 0.5) << "lags of the pieces:" << way.lags;
    EXPECT_GT(way.energyRatio, 0.5);
    EXPECT_LT(way.energyRatio, 2.0);
  }

  // Every call's media and event threads are gone with the calls.
  driveCallUntil(h(), [&] { return processThreads() <= threadsBefore; }, 5);
  EXPECT_LE(processThreads(), threadsBefore);
}

TEST_F(TwoClientsCall, VideoCallWaitsForAVideoEngine) {
  if (mediaengine::hasVideoEngineFactory()) GTEST_SKIP() << "a video engine is registered";
  // Without a video engine the call control's start finds none; a video call then goes as voice.
  EXPECT_EQ(QVMedia_init_video(), QVMEDIA_ENGINE_NOT_BUILT);
}

}  // namespace

namespace {

class TwoClientsVideoCall : public TwoClientsCall {
 protected:
  TwoClientsVideoCall() : TwoClientsCall(true) {}
};

TEST_F(TwoClientsVideoCall, H264FlowsBothWaysUntilTheAnswererHangsUp) {
  logIn(kPeer, "bob-token");
  const size_t threadsBefore = processThreads();
  startCaller(kVideoCallerFilter);

  ASSERT_TRUE(driveWhileTheCallerRuns([&] { return !incomingCall().empty(); })) << "the caller ended first";
  const std::string call = incomingCall();
  EXPECT_EQ(delegate_->incoming.at(0).substr(delegate_->incoming.at(0).rfind('|')), "|1") << "a video call";
  EXPECT_EQ(voip().acceptCallWithType(call, kVideoCallType), 0);
  ASSERT_TRUE(driveCallUntil(h(), [&] { return hasEvent(*delegate_, kVoIPCallAnswered); }, 20));
  ASSERT_TRUE(driveCallUntil(h(), [&] {
    return view_->count() >= kVideoFrames && toldVideoSize(call) &&
           foundation::files::exists(h().sandboxRoot() + kCallerSawVideo);
  }, 20)) << view_->count() << " pictures here";
  EXPECT_EQ(voip().releaseCall(call), 0);
  ASSERT_TRUE(driveWhileTheCallerRuns([&] { return callerEnded(); })) << "the caller did not finish";
  EXPECT_EQ(callerStatus_, 0) << "A saw B's pictures and the release";
  EXPECT_FALSE(hasEvent(*delegate_, kVoIPCallReleased)) << "the side that hangs up is not told";
  EXPECT_EQ(voip().getCurrentCall(), std::nullopt);
  expectVideoCameThrough();
  EXPECT_TRUE(toldVideoSize(call));
  EXPECT_EQ(calls_->relayed().front(), std::string(kAccount) + " -> " + kPeer + " 1");

  // The camera, coder and channel threads are gone with the call.
  driveCallUntil(h(), [&] { return processThreads() <= threadsBefore; }, 5);
  EXPECT_LE(processThreads(), threadsBefore);
}

}  // namespace

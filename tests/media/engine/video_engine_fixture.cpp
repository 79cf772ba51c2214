#include "video_engine_fixture.h"

#include <cstdint>
#include <tuple>

#include "voice_engine_fixture.h"

namespace {

std::mutex& videoSizeLock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::tuple<int, int, int>>& videoSizesSeen() {
  static std::vector<std::tuple<int, int, int>> seen;
  return seen;
}
int recordVideoSize(int width, int height, int channel) {
  std::lock_guard guard(videoSizeLock());
  videoSizesSeen().emplace_back(width, height, channel);
  return 0;
}

}  // namespace

void openLoopbackChannels(mediaengine::VideoEngineImpl& a, mediaengine::VideoEngineImpl& b, int& channelA,
                          int& channelB, int* rtpPortA, int* rtpPortB) {
  ASSERT_EQ(a.Init(), 0);
  ASSERT_EQ(b.Init(), 0);
  ASSERT_EQ(a.CreateChannel(channelA), 0);
  ASSERT_EQ(b.CreateChannel(channelB), 0);
  const int portA = freeEvenPortPair(), portB = freeEvenPortPair();
  ASSERT_NE(portA, portB);
  ASSERT_EQ(a.SetLocalReceiver(channelA, portA, portA + 1, nullptr), 0);
  ASSERT_EQ(b.SetLocalReceiver(channelB, portB, portB + 1, nullptr), 0);
  ASSERT_EQ(a.SetSendDestination(channelA, "127.0.0.1", portB, portB + 1, 0, 0), 0);
  ASSERT_EQ(b.SetSendDestination(channelB, "127.0.0.1", portA, portA + 1, 0, 0), 0);
  if (rtpPortA) *rtpPortA = portA;
  if (rtpPortB) *rtpPortB = portB;
}

std::vector<std::tuple<int, int, int>> VideoLoopbackTest::sizes() {
  std::lock_guard guard(videoSizeLock());
  return videoSizesSeen();
}

void VideoLoopbackTest::SetUp() {
  camera_ = std::make_shared<mediaengine::TestFrameCapturer>();
  view_ = std::make_shared<mediaengine::RecordingRenderer>();
  std::lock_guard guard(videoSizeLock());
  videoSizesSeen().clear();
}

void VideoLoopbackTest::TearDown() {
  if (engineA_ && captureId_ >= 0) engineA_->StopCapture(captureId_);
  camera_->stop();
  engineA_.reset();
  engineB_.reset();
  relay_.reset();
  mediaengine::setEnvironment({});
  if (timerClock_) foundation::setClock(nullptr);
}

void VideoLoopbackTest::holdTimers() {
  timerClock_ = std::make_shared<foundation::VirtualClock>(1000.0);
  foundation::setClock(timerClock_);
}

void VideoLoopbackTest::connect(int codecIndex, bool nack) {
  using namespace mediaengine;
  Environment environment;
  environment.bindAddress = "127.0.0.1";
  auto camera = camera_;
  auto view = view_;
  environment.captureDevices = [camera] {
    return std::vector<std::shared_ptr<VideoCaptureDevice>>{camera};
  };
  environment.renderer = [view](int, void* window) -> std::shared_ptr<VideoRenderSink> {
    return window == view.get() ? view : nullptr;
  };
  environment.impairment = [this](uint8_t payloadType, uint16_t) {
    if (payloadType != payloadType_) ++wrongPayloadTypes_;
    const int index = sentPackets_++;
    return index == dropIndex_;
  };
  setEnvironment(environment);
  engineA_ = std::make_unique<VideoEngineImpl>();
  environment.impairment = nullptr;
  setEnvironment(environment);
  engineB_ = std::make_unique<VideoEngineImpl>();
  ASSERT_NO_FATAL_FAILURE(openLoopbackChannels(*engineA_, *engineB_, channelA_, channelB_, &portA_, &portB_));
  if (relayRule_) {
    relay_ = std::make_unique<LossRelay>(portB_);
    ASSERT_GT(relay_->port(), 0);
    relay_->setRule(relayRule_);
    ASSERT_EQ(engineA_->SetSendDestination(channelA_, "127.0.0.1", static_cast<uint16_t>(relay_->port()),
                                           static_cast<uint16_t>(portB_ + 1), 0, 0),
              0);
  }
  VideoCodec codec;
  ASSERT_EQ(engineA_->GetCodec(static_cast<uint8_t>(codecIndex), codec), 0);
  payloadType_ = codec.plType;
  ASSERT_EQ(engineA_->SetSendCodec(channelA_, codec), 0);
  ASSERT_EQ(engineB_->SetReceiveCodec(channelB_, codec), 0);
  for (auto* engine : {engineA_.get(), engineB_.get()}) {
    const int channel = engine == engineA_.get() ? channelA_ : channelB_;
    ASSERT_EQ(engine->SetRTCPStatus(channel, kRtcpNonCompound_RFC5506), 0);
    ASSERT_EQ(engine->SetNACKStatus(channel, nack), 0);
  }
  ASSERT_EQ(engineB_->AddRenderer(channelB_, view_.get(), 2, recordVideoSize, 0, 0, 1, 1), 0);
  ASSERT_EQ(engineB_->StartRender(channelB_), 0);
  ASSERT_EQ(engineB_->StartReceive(channelB_), 0);
  ASSERT_EQ(engineA_->StartReceive(channelA_), 0);
  ASSERT_EQ(engineA_->StartSend(channelA_), 0);
  char name[64], uniqueId[64];
  ASSERT_EQ(engineA_->GetCaptureDevice(0, name, sizeof name, uniqueId, sizeof uniqueId), 0);
  ASSERT_EQ(engineA_->AllocateCaptureDevice(uniqueId, sizeof uniqueId, captureId_), 0);
  ASSERT_EQ(engineA_->ConnectCaptureDevice(captureId_, channelA_), 0);
  CaptureCapability capability;
  capability.width = 352;
  capability.height = 288;
  capability.maxFPS = 15;
  ASSERT_EQ(engineA_->StartCapture(captureId_, capability), 0);
}

void VideoLoopbackTest::runFrames(uint32_t frames) {
  camera_->limitFrames(frames);
  EXPECT_TRUE(waitFor([&] { return camera_->framesSent() >= frames; }, 30'000)) << "the camera stalled";
  const int64_t last = static_cast<int64_t>(frames) - 1;
  EXPECT_TRUE(waitFor([&] { return view_->newestNumber() >= last; }, 30'000))
      << "picture " << last << " never shown";
}

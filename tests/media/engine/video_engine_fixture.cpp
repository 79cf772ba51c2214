/*
 * Builds the call between two engines that the video tests run in, and controls when its pictures,
 * packets and timers move. connect creates A with a hook that can drop a packet and B without it,
 * puts a relay into A's RTP path if a rule or delay was set, and starts B's receiving before A's
 * sending. Pictures then go from the camera through A and B to view_. They are paced by the test
 * camera itself, by ViewPacedCamera, which holds one back until B is ready, or by sendPictures,
 * which drives HandCamera and the held clock. The choice of camera and relay must be made before
 * connect, which reads it once.
 */
#include "video_engine_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "media/engine/rtp_video/rtcp_feedback.h"
#include "media/engine/video_capture/test_frames.h"
#include "voice_engine_fixture.h"

namespace {

// recordVideoSize is a free function that knows no fixture, so what it sees goes into a list
// shared by the whole process. The lock is needed because B's callback can write while the test
// reads.
std::mutex& videoSizeLock() {
  static std::mutex lock;
  return lock;
}
// Hand out this reference only with videoSizeLock held. The list outlives a test, which is why
// SetUp clears it.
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

// A failed ASSERT returns from this function alone, so callers have to wrap it in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void openLoopbackChannels(mediaengine::VideoEngineImpl& a, mediaengine::VideoEngineImpl& b, int& channelA,
                          int& channelB, int* rtpPortA, int* rtpPortB) {
  ASSERT_EQ(a.Init(), 0);
  ASSERT_EQ(b.Init(), 0);
  ASSERT_EQ(a.CreateChannel(channelA), 0);
  ASSERT_EQ(b.CreateChannel(channelB), 0);
  const int portA = freeEvenPortPair(), portB = freeEvenPortPair();
  // Both pairs are chosen before either engine is given one, so the same pair could come up twice;
  // then the engines would clash.
  ASSERT_NE(portA, portB);
  ASSERT_EQ(a.SetLocalReceiver(channelA, portA, portA + 1, nullptr), 0);
  ASSERT_EQ(b.SetLocalReceiver(channelB, portB, portB + 1, nullptr), 0);
  ASSERT_EQ(a.SetSendDestination(channelA, "127.0.0.1", portB, portB + 1, 0, 0), 0);
  ASSERT_EQ(b.SetSendDestination(channelB, "127.0.0.1", portA, portA + 1, 0, 0), 0);
  if (rtpPortA) *rtpPortA = portA;
  if (rtpPortB) *rtpPortB = portB;
}

// Hands the test camera's pictures on once the fixture says B is ready for the next one.
class VideoLoopbackTest::ViewPacedCamera final : public mediaengine::VideoCaptureDevice,
                                                 private mediaengine::VideoFrameSink {
 public:
  ViewPacedCamera(std::shared_ptr<mediaengine::TestFrameCapturer> camera, VideoLoopbackTest& test)
      : camera_(std::move(camera)), test_(test) {}
  std::string name() const override { return camera_->name(); }
  std::string uniqueId() const override { return camera_->uniqueId(); }
  std::vector<mediaengine::CaptureCapability> capabilities() const override {
    return camera_->capabilities();
  }
  int start(const mediaengine::CaptureCapability& capability,
            mediaengine::VideoFrameSink* sink) override {
    // Set before the camera starts, as its thread may deliver a picture at once. Passing this
    // instead of the sink leads the pictures through onCapturedFrame.
    sink_ = sink;
    return camera_->start(capability, this);
  }
  int stop() override { return camera_->stop(); }

 private:
  // The camera's thread.
  void onCapturedFrame(const mediaengine::I420Frame& frame) override {
    const int64_t picture = next_++;
    // Blocks the camera's thread until B is ready. After 30 seconds it records a failure and still
    // sends the picture, so the test runs on to its own checks.
    EXPECT_TRUE(waitFor([&] { return test_.viewCaughtUpBefore(picture); }, 30'000))
        << "B neither showed picture " << picture - 1 << " nor asked for a key frame";
    // Must be set before the picture is handed on: the hook in connect reads it to tell which
    // picture a dropped packet belonged to.
    test_.pictureSending_ = picture;
    sink_->onCapturedFrame(frame);
  }

  const std::shared_ptr<mediaengine::TestFrameCapturer> camera_;
  VideoLoopbackTest& test_;
  mediaengine::VideoFrameSink* sink_ = nullptr;
  int64_t next_ = 0;
};

// Sends a test picture when told to, on the caller's thread.
class VideoLoopbackTest::HandCamera final : public mediaengine::VideoCaptureDevice {
 public:
  static constexpr uint32_t kTicksPerPicture = 90000 / 15;

  std::string name() const override { return "Hand camera"; }
  std::string uniqueId() const override { return "hand-camera"; }
  std::vector<mediaengine::CaptureCapability> capabilities() const override {
    mediaengine::CaptureCapability capability;
    capability.width = 352;
    capability.height = 288;
    capability.maxFPS = 15;
    return {capability};
  }
  int start(const mediaengine::CaptureCapability&, mediaengine::VideoFrameSink* sink) override {
    std::lock_guard guard(lock_);
    sink_ = sink;
    return 0;
  }
  int stop() override {
    std::lock_guard guard(lock_);
    sink_ = nullptr;
    return 0;
  }
  // The sink is copied under the lock and called without it; a start or stop reached from within
  // that call would otherwise deadlock on lock_.
  void send(uint32_t number) {
    mediaengine::VideoFrameSink* sink = nullptr;
    {
      std::lock_guard guard(lock_);
      sink = sink_;
    }
    ASSERT_NE(sink, nullptr) << "the camera was not started";
    mediaengine::I420Frame frame;
    mediaengine::drawTestFrame(number, 352, 288, frame);
    frame.timestamp = number * kTicksPerPicture;
    sink->onCapturedFrame(frame);
  }

 private:
  std::mutex lock_;
  mediaengine::VideoFrameSink* sink_ = nullptr;
};

// Compares counters at both ends of the path. If A sent 100 packets and resent 2, the relay must
// have seen 102; if it dropped one of them, it forwarded 101 and B must have counted 101. NACKs
// sent and received must match too. Needs a relay; bytes and ignored just take the values not
// used.
bool VideoLoopbackTest::networkQuiet() const {
  const auto sender = engineA_->channel(channelA_);
  const auto receiver = engineB_->channel(channelB_);
  unsigned int bytes = 0, sent = 0, received = 0, ignored = 0;
  sender->rtpStatistics(bytes, sent, bytes, ignored);
  receiver->rtpStatistics(bytes, ignored, bytes, received);
  return relay_->seen() == sent + static_cast<unsigned int>(sender->retransmitted()) &&
         received == relay_->forwarded() && sender->nacksReceived() == receiver->nacksSent();
}

void VideoLoopbackTest::sendPictures(uint32_t count, const std::function<void(uint32_t)>& beforePicture) {
  ASSERT_TRUE(handCamera_ && timerClock_ && relay_) << "cameraByHand, holdTimers and a relay first";
  const auto sender = engineA_->channel(channelA_);
  const auto receiver = engineB_->channel(channelB_);
  // An ASSERT inside a lambda leaves only the lambda, hence the ASSERT_NO_FATAL_FAILURE around its
  // calls.
  const auto settle = [&](uint32_t picture) {
    ASSERT_TRUE(waitFor([&] { return networkQuiet(); }, 30'000))
        << "before picture " << picture << " the network never settled";
  };
  // Waits for a timer pass of B at the clock's present time, then for A to have taken the
  // key-frame requests that exist so far. With one from B and one from the test, A must have
  // counted 2.
  const auto timersRun = [&](uint32_t picture) {
    const double now = timerClock_->now();
    ASSERT_TRUE(waitFor(
        [&] {
          if (receiver->timersCheckedAt() < now) return false;
          const int asked = receiver->plisSent() + keyFramesAskedByTest_;
          return sender->keyFramesRequested() >= asked;
        },
        30'000))
        << "before picture " << picture << " B's timers never ran";
  };
  for (uint32_t number = 0; number < count; ++number) {
    // B's timers run a little after the picture before (as they run every few milliseconds, a
    // short wait ends before the next picture), then at this picture's time.
    for (const double step : {kTimersAfterPicture, 1.0 / 15 - kTimersAfterPicture}) {
      // Settling before the clock moves makes packets arrive at the time they were sent. The two
      // steps, 0.02 s and about 0.047 s, add up to one picture interval.
      ASSERT_NO_FATAL_FAILURE(settle(number));
      timerClock_->advance(step);
      ASSERT_NO_FATAL_FAILURE(timersRun(number));
    }
    ASSERT_NO_FATAL_FAILURE(settle(number));  // NACKs the timers sent, and their resends
    if (beforePicture) {
      ASSERT_NO_FATAL_FAILURE(beforePicture(number));
    }
    ASSERT_NO_FATAL_FAILURE(handCamera_->send(number));
  }
  ASSERT_NO_FATAL_FAILURE(settle(count));
  // Nothing follows the last picture that could push held packets out, so they are released here
  // and must land as well.
  relay_->releaseHeld();
  ASSERT_NO_FATAL_FAILURE(settle(count));
  // Lets B's timers see one more interval. There is no wait for them here; a caller that needs
  // them to have run compares timersCheckedAt with the clock.
  timerClock_->advance(1.0 / 15);
}

void VideoLoopbackTest::askAForKeyFrame() {
  const auto sender = engineA_->channel(channelA_);
  // Read before the request goes out, so the wait below cannot miss a fast answer.
  const int before = sender->keyFramesRequested();
  const auto pli = mediaengine::buildRtcpPli(1, 0);
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(portA_ + 1));
  // EXPECT rather than ASSERT, so that the socket is closed even when sending fails.
  EXPECT_EQ(sendto(fd, pli.data(), pli.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
            static_cast<ssize_t>(pli.size()));
  close(fd);
  // The request does not come from B, so plisSent lacks it; sendPictures adds this count to know
  // how many A should have taken.
  ++keyFramesAskedByTest_;
  ASSERT_TRUE(waitFor([&] { return sender->keyFramesRequested() > before; }, 30'000)) << "A never took it";
}

bool VideoLoopbackTest::viewCaughtUpBefore(int64_t picture) const {
  // Picture 0 has nothing to wait for. If picture 40 lost the packet, picture 41 passes at once,
  // since B needs its packets to notice the gap.
  if (picture == 0 || pictureLosing_ == picture - 1 || view_->newestNumber() >= picture - 1) return true;
  // B asks for a key frame only once it lost a packet; from then on A's next picture is one.
  return engineA_->channel(channelA_)->keyFramesRequested() > 0;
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

// Capture stops first, so that no camera thread calls into an engine or this fixture while they go
// away. The engines go before the relay and the clock they use. captureId_ is still -1 if connect
// failed early. Resetting the environment drops the hook, which holds a pointer to this fixture.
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
  std::shared_ptr<VideoCaptureDevice> camera = camera_;
  if (pacedByView_) camera = std::make_shared<ViewPacedCamera>(camera_, *this);
  // Chosen last, so the hand camera wins if pacing by view was asked for too.
  if (byHand_) camera = handCamera_ = std::make_shared<HandCamera>();
  auto view = view_;
  environment.captureDevices = [camera] {
    return std::vector<std::shared_ptr<VideoCaptureDevice>>{camera};
  };
  // The view's own address serves as the window handle; AddRenderer below passes the same pointer.
  environment.renderer = [view](int, void* window) -> std::shared_ptr<VideoRenderSink> {
    return window == view.get() ? view : nullptr;
  };
  // Returning true drops the packet. The index counts from 0 and includes the dropped packet;
  // dropIndex_ of -1 matches none.
  environment.impairment = [this](uint8_t payloadType, uint16_t) {
    if (payloadType != payloadType_) ++wrongPayloadTypes_;
    const int index = sentPackets_++;
    if (index != dropIndex_) return false;
    pictureLosing_ = pictureSending_.load();
    return true;
  };
  setEnvironment(environment);
  engineA_ = std::make_unique<VideoEngineImpl>();
  // The environment is shared by the process, so the hook is taken out between the two
  // constructions to leave B without it.
  environment.impairment = nullptr;
  setEnvironment(environment);
  engineB_ = std::make_unique<VideoEngineImpl>();
  ASSERT_NO_FATAL_FAILURE(openLoopbackChannels(*engineA_, *engineB_, channelA_, channelB_, &portA_, &portB_));
  if (relayRule_ || relayDelay_) {
    relay_ = std::make_unique<LossRelay>(portB_);
    ASSERT_GT(relay_->port(), 0);
    relay_->setReorderDepth(relayReorderDepth_);
    relay_->setRule(relayRule_);
    relay_->setDelay(relayDelay_);
    // Only the RTP port is the relay's. A's RTCP still goes straight to B's own port.
    ASSERT_EQ(engineA_->SetSendDestination(channelA_, "127.0.0.1", static_cast<uint16_t>(relay_->port()),
                                           static_cast<uint16_t>(portB_ + 1), 0, 0),
              0);
  }
  VideoCodec codec;
  ASSERT_EQ(engineA_->GetCodec(static_cast<uint8_t>(codecIndex), codec), 0);
  // Has to be known before sending starts, as the hook compares packets with it.
  payloadType_ = codec.plType;
  ASSERT_EQ(engineA_->SetSendCodec(channelA_, codec), 0);
  ASSERT_EQ(engineB_->SetReceiveCodec(channelB_, codec), 0);
  for (auto* engine : {engineA_.get(), engineB_.get()}) {
    const int channel = engine == engineA_.get() ? channelA_ : channelB_;
    ASSERT_EQ(engine->SetRTCPStatus(channel, kRtcpNonCompound_RFC5506), 0);
    ASSERT_EQ(engine->SetNACKStatus(channel, nack), 0);
  }
  // B renders and receives before A sends, so the first key frame finds it ready. Capture starts
  // last of all and sets the pictures going.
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
  // The limit is a total since the start, not a number of further pictures.
  camera_->limitFrames(frames);
  EXPECT_TRUE(waitFor([&] { return camera_->framesSent() >= frames; }, 30'000)) << "the camera stalled";
  // Numbers start at 0, so 60 frames end with picture 59. The cast comes before the subtraction so
  // that 0 frames give -1, not a huge unsigned value.
  const int64_t last = static_cast<int64_t>(frames) - 1;
  EXPECT_TRUE(waitFor([&] { return view_->newestNumber() >= last; }, 30'000))
      << "picture " << last << " never shown";
}

// The paced camera of the stand-in capture session against a delegate slower than the camera.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/base/dispatch.h"
#include "platform/media/capture_session.h"

namespace {

class PictureCountingDelegate : public media::SampleBufferDelegate {
 public:
  void captureOutput(const media::PixelBuffer&, const media::CaptureConnection&) override { ++pictures; }
  std::atomic<int> pictures{0};
};

class FilmCountingSource : public media::FrameSource {
 public:
  void fill(uint32_t number, int width, int height, media::PixelBuffer& picture) override {
    media::FrameSource::fill(number, width, height, picture);
    ++filmed;
  }
  std::atomic<int> filmed{0};
};

// Waits (really: the camera films in real time) until `done`, at most 30 seconds.
bool waitForCamera(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The delegate's queue is manual: nothing is handed over until the test drains it, as if the
// delegate were busy all along.
class PacedCaptureSession : public ::testing::Test {
 protected:
  void SetUp() override {
    wasManual_ = dispatch::isManual();
    dispatch::setManual(true);
    media::CaptureSession::setPacedForTest(true);
    session_->setFrameSource(source_);
    output_->setSampleBufferDelegate(delegate_, dispatch::Queue::serial("PacedCaptureSessionQueue"));
    session_->addInput(media::CaptureDevice::defaultDevice());
    session_->addOutput(output_);
    session_->startRunning();
  }
  void TearDown() override {
    session_->stopRunning();
    dispatch::resetForTest();
    dispatch::setManual(wasManual_);
  }

  std::shared_ptr<FilmCountingSource> source_ = std::make_shared<FilmCountingSource>();
  std::shared_ptr<PictureCountingDelegate> delegate_ = std::make_shared<PictureCountingDelegate>();
  std::shared_ptr<media::VideoDataOutput> output_ = std::make_shared<media::VideoDataOutput>();
  std::shared_ptr<media::CaptureSession> session_ = std::make_shared<media::CaptureSession>();
  bool wasManual_ = false;
};

TEST_F(PacedCaptureSession, PicturesFilmedWhileTheLastOneWaitsAreDropped) {
  ASSERT_TRUE(waitForCamera([&] { return source_->filmed >= 4; }));
  dispatch::drainManual();
  EXPECT_EQ(delegate_->pictures, 1) << "one picture waited; the later ones were dropped";

  // Once the delegate took it, the camera hands over a picture again.
  const int filmed = source_->filmed;
  ASSERT_TRUE(waitForCamera([&] { return source_->filmed >= filmed + 3; }));
  dispatch::drainManual();
  EXPECT_EQ(delegate_->pictures, 2);
}

}  // namespace

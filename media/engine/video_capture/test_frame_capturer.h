#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "media/engine/video_capture/video_devices.h"

// Engine test stand-ins: a camera that sends numbered test pictures in real time, and a view
// that records what reaches it.
namespace mediaengine {

class TestFrameCapturer final : public VideoCaptureDevice {
 public:
  explicit TestFrameCapturer(std::string uniqueId = "test-camera");
  ~TestFrameCapturer() override;

  std::string name() const override { return "Test camera"; }
  std::string uniqueId() const override { return uniqueId_; }
  std::vector<CaptureCapability> capabilities() const override;
  int start(const CaptureCapability& capability, VideoFrameSink* sink) override;
  int stop() override;

  // Pictures from the next one on have this size.
  void setSize(int width, int height);
  uint32_t framesSent() const { return sent_; }
  // Stops after this many pictures (0: no limit).
  void limitFrames(uint32_t count) { limit_ = count; }

 private:
  void run(int fps);
  const std::string uniqueId_;
  std::atomic<int> width_{352}, height_{288};
  std::atomic<uint32_t> sent_{0};
  std::atomic<uint32_t> limit_{0};
  VideoFrameSink* sink_ = nullptr;
  std::mutex lock_;
  std::condition_variable wake_;
  bool running_ = false;
  std::thread thread_;
};

class RecordingRenderer final : public VideoRenderSink {
 public:
  struct Rendered {
    int64_t number = -1;
    int width = 0, height = 0;
    double psnr = 0.0;  // against the test picture of that number
  };
  // Keeps a copy; the comparison with the source waits until frames() (off the render path).
  void renderFrame(const I420Frame& frame) override;
  std::vector<Rendered> frames() const;
  size_t count() const;
  // The number of the newest picture (-1 before the first), read without measuring anything.
  int64_t newestNumber() const;

 private:
  mutable std::mutex lock_;
  mutable std::vector<Rendered> frames_;
  mutable std::vector<I420Frame> unmeasured_;  // pictures whose PSNR is not taken yet, in order
};

}  // namespace mediaengine

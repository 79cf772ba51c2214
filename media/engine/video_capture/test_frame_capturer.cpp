/*
 * Sends numbered test pictures from a thread of its own into a sink, and records rendered pictures
 * to compare them with their source later. start() ends an earlier run, sets the sink and launches
 * run(); stop() clears running_ under lock_, wakes the thread and joins it. On the recording side
 * renderFrame() queues copies in unmeasured_, and frames() turns them into results by redrawing
 * the picture whose number it reads.
 */
#include "media/engine/video_capture/test_frame_capturer.h"

#include <chrono>

#include "media/engine/video_capture/test_frames.h"

namespace mediaengine {

TestFrameCapturer::TestFrameCapturer(std::string uniqueId) : uniqueId_(std::move(uniqueId)) {}

TestFrameCapturer::~TestFrameCapturer() { stop(); }

std::vector<CaptureCapability> TestFrameCapturer::capabilities() const {
  std::vector<CaptureCapability> list;
  for (const auto& [w, h] : {std::pair{352u, 288u}, std::pair{640u, 480u}, std::pair{1280u, 720u}}) {
    CaptureCapability capability;
    capability.width = w;
    capability.height = h;
    capability.maxFPS = 15;
    list.push_back(capability);
  }
  return list;
}

void TestFrameCapturer::setSize(int width, int height) {
  width_ = width;
  height_ = height;
}

int TestFrameCapturer::start(const CaptureCapability& capability, VideoFrameSink* sink) {
  stop();
  if (!sink) return -1;
  if (capability.width && capability.height) setSize(capability.width, capability.height);
  // Set before the thread exists, so run() can read sink_ without taking lock_.
  sink_ = sink;
  {
    std::lock_guard guard(lock_);
    running_ = true;
  }
  const int fps = capability.maxFPS ? static_cast<int>(capability.maxFPS) : 15;
  thread_ = std::thread([this, fps] { run(fps); });
  return 0;
}

int TestFrameCapturer::stop() {
  {
    std::lock_guard guard(lock_);
    running_ = false;
  }
  wake_.notify_all();
  // The join waits for a running onCapturedFrame(), so the sink gets no picture after stop()
  // returns. The sink must not call stop() from that callback, as the thread would join itself.
  if (thread_.joinable()) thread_.join();
  return 0;
}

void TestFrameCapturer::run(int fps) {
  const auto period = std::chrono::microseconds(1'000'000 / fps);
  auto due = std::chrono::steady_clock::now();
  I420Frame frame;
  for (uint32_t number = 0;; ++number) {
    {
      std::unique_lock guard(lock_);
      // Returns true as soon as stop() clears running_, otherwise waits until due. Adding a fixed
      // period to due keeps one late picture from shifting the later ones.
      if (wake_.wait_until(guard, due, [this] { return !running_; })) return;
    }
    if (limit_ && number >= limit_) return;
    drawTestFrame(number, width_, height_, frame);
    // The clock runs at 90 kHz: at 15 fps each picture adds 90000 / 15 = 6000.
    frame.timestamp = number * (90000u / static_cast<uint32_t>(fps));
    sink_->onCapturedFrame(frame);
    ++sent_;
    due += period;
  }
}

void RecordingRenderer::renderFrame(const I420Frame& frame) {
  I420Frame copy;
  copy.width = frame.width;
  copy.height = frame.height;
  copy.timestamp = frame.timestamp;
  // Copies the bytes of the picture alone, since the buffer may be longer: 352x288 takes 152064
  // bytes.
  copy.buffer.assign(frame.buffer.begin(),
                     frame.buffer.begin() + static_cast<long>(frame.width) * frame.height * 3 / 2);
  std::lock_guard guard(lock_);
  unmeasured_.push_back(std::move(copy));
}

size_t RecordingRenderer::count() const {
  std::lock_guard guard(lock_);
  return frames_.size() + unmeasured_.size();
}

int64_t RecordingRenderer::newestNumber() const {
  std::lock_guard guard(lock_);
  // frames() empties the whole queue, so a queued picture is newer than those in frames_.
  if (!unmeasured_.empty()) return readTestFrameNumber(unmeasured_.back());
  return frames_.empty() ? -1 : frames_.back().number;
}

std::vector<RecordingRenderer::Rendered> RecordingRenderer::frames() const {
  std::lock_guard guard(lock_);
  for (const I420Frame& frame : unmeasured_) {
    Rendered rendered;
    rendered.number = readTestFrameNumber(frame);
    rendered.width = frame.width;
    rendered.height = frame.height;
    // Without a readable number there is no source to redraw, and psnr stays 0.
    if (rendered.number >= 0) {
      I420Frame source;
      drawTestFrame(static_cast<uint32_t>(rendered.number), frame.width, frame.height, source);
      rendered.psnr = yPsnr(source, frame);
    }
    frames_.push_back(rendered);
  }
  unmeasured_.clear();
  return frames_;
}

}  // namespace mediaengine

/*
 * Simulates cameras that deliver test pictures to a delegate. A started session runs pace() on its
 * own thread: it calls film(), which takes a snapshot of the output's settings and has the frame
 * source draw, then hands the picture to the delegate's queue. deliverFrameForTest() takes the
 * same path without the thread or the queue. stateLock_ guards the configuration and is taken
 * before the output's lock_ wherever both are held; runLock_ guards only the running state.
 */
#include "platform/media/capture_session.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include "platform/base/dispatch.h"

namespace media {
namespace {

std::mutex& cameraListLock() {
  static std::mutex lock;
  return lock;
}
// Use the returned reference only while holding cameraListLock(). The devices are shared pointers
// because sessions compare cameras by pointer, not by uniqueID.
std::vector<std::shared_ptr<CaptureDevice>>& cameraList() {
  static std::vector<std::shared_ptr<CaptureDevice>> list = {
      std::make_shared<CaptureDevice>(CaptureDevice{"com.apple.avfoundation.avcapturedevice.built-in_video:0",
                                                    "Back Camera", CaptureDevicePosition::Back}),
      std::make_shared<CaptureDevice>(CaptureDevice{"com.apple.avfoundation.avcapturedevice.built-in_video:1",
                                                    "Front Camera", CaptureDevicePosition::Front})};
  return list;
}
std::atomic<bool> cameraPaced{true};

}  // namespace

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devices() {
  std::lock_guard guard(cameraListLock());
  return cameraList();
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice() {
  const auto list = devices();
  return list.empty() ? nullptr : list.front();
}

// Sessions keep the old devices alive through their own pointers. The new ones are different
// objects even with equal IDs, so removeInput() does not match them with the old.
void CaptureDevice::setDevicesForTest(std::vector<CaptureDevice> devices) {
  std::lock_guard guard(cameraListLock());
  cameraList().clear();
  for (auto& device : devices) cameraList().push_back(std::make_shared<CaptureDevice>(std::move(device)));
}

void FrameSource::fill(uint32_t number, int width, int height, PixelBuffer& picture) {
  constexpr int kRowPadding = 64;
  picture.width = width;
  picture.height = height;
  picture.number = number;
  picture.lumaBytesPerRow = width + kRowPadding;
  picture.chromaBytesPerRow = width + kRowPadding;
  // For 480x360 a row takes 544 bytes, so luma has 544 * 360 = 195840 bytes and chroma, at half
  // the rows, 97920.
  picture.luma.assign(static_cast<size_t>(picture.lumaBytesPerRow) * height, 0);
  picture.chroma.assign(static_cast<size_t>(picture.chromaBytesPerRow) * ((height + 1) / 2), 0);
  auto quadrant = [&](int x, int y) {
    // The lower half adds 2 and the right half adds 1: in 480x360, the point (300, 100) gives
    // index 1, top-right.
    return kPatternQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.luma[static_cast<size_t>(y) * picture.lumaBytesPerRow + x] = quadrant(x, y).y;
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x) {
      // One Cb/Cr pair covers a block of 2x2 luma pixels, so its colour is taken at the block's
      // top-left pixel. A pair is two bytes, hence the byte offset 2 * x.
      const auto colour = quadrant(2 * x, 2 * y);
      uint8_t* pair = &picture.chroma[static_cast<size_t>(y) * picture.chromaBytesPerRow + 2 * x];
      pair[0] = colour.cb;
      pair[1] = colour.cr;
    }
}

std::shared_ptr<dispatch::Queue> VideoDataOutput::setSampleBufferDelegate(
    std::weak_ptr<SampleBufferDelegate> delegate, std::shared_ptr<dispatch::Queue> queue) {
  std::lock_guard guard(lock_);
  delegate_ = std::move(delegate);
  // After the swap the parameter holds the old queue, so its reference goes to the caller instead
  // of being dropped under lock_.
  std::swap(queue_, queue);
  return queue;
}

bool VideoDataOutput::hasDelegate() const {
  std::lock_guard guard(lock_);
  return !delegate_.expired();
}

bool VideoDataOutput::hasConnection() const {
  std::lock_guard guard(lock_);
  return connected_;
}

CaptureConnection VideoDataOutput::connection() const {
  std::lock_guard guard(lock_);
  return connection_;
}

bool VideoDataOutput::updateConnection(const std::function<void(CaptureConnection&)>& change) {
  std::lock_guard guard(lock_);
  if (!connected_) return false;
  // The change runs with lock_ held, and the mutex is not recursive: it must not call this
  // output's locking methods.
  change(connection_);
  return true;
}

CaptureSession::CaptureSession() : source_(std::make_shared<FrameSource>()) {}

// The thread has to be joined before pacer_ is destroyed, since destroying a joinable std::thread
// ends the process.
CaptureSession::~CaptureSession() { stopRunning(); }

std::string CaptureSession::sessionPreset() const {
  std::lock_guard guard(stateLock_);
  return preset_;
}

void CaptureSession::setSessionPreset(std::string preset) {
  std::lock_guard guard(stateLock_);
  preset_ = std::move(preset);
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureSession::inputs() const {
  std::lock_guard guard(stateLock_);
  return inputs_;
}

void CaptureSession::addInput(std::shared_ptr<CaptureDevice> device) {
  if (!device) return;
  std::lock_guard guard(stateLock_);
  if (std::find(inputs_.begin(), inputs_.end(), device) == inputs_.end()) inputs_.push_back(std::move(device));
  if (output_) {
    std::lock_guard outputGuard(output_->lock_);
    output_->connected_ = true;
  }
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDevice>& device) {
  std::lock_guard guard(stateLock_);
  // The output stays marked as connected and keeps its connection settings for a camera added
  // next. Until then film() finds no inputs and returns false.
  inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), device), inputs_.end());
}

void CaptureSession::addOutput(std::shared_ptr<VideoDataOutput> output) {
  std::lock_guard guard(stateLock_);
  output_ = std::move(output);
  if (output_ && !inputs_.empty()) {
    std::lock_guard outputGuard(output_->lock_);
    output_->connected_ = true;
  }
}

void CaptureSession::setFrameSource(std::shared_ptr<FrameSource> source) {
  std::lock_guard guard(stateLock_);
  source_ = std::move(source);
}

bool CaptureSession::isRunning() const {
  std::lock_guard guard(runLock_);
  return running_;
}

void CaptureSession::setPacedForTest(bool paced) { cameraPaced = paced; }

void CaptureSession::pictureSize(int& width, int& height) const {
  std::lock_guard guard(stateLock_);
  // Every preset other than 640x480 gives 480x360. A portrait connection swaps the sides, so
  // 640x480 becomes 480x640.
  width = 480;
  height = 360;
  if (preset_ == kCaptureSessionPreset640x480) {
    width = 640;
    height = 480;
  }
  if (output_) {
    std::lock_guard outputGuard(output_->lock_);
    const auto orientation = output_->connection_.videoOrientation;
    if (output_->connection_.videoOrientationSupported &&
        (orientation == CaptureVideoOrientation::Portrait ||
         orientation == CaptureVideoOrientation::PortraitUpsideDown))
      std::swap(width, height);
  }
}

bool CaptureSession::film(PixelBuffer& picture, std::shared_ptr<SampleBufferDelegate>& delegate,
                          std::shared_ptr<dispatch::Queue>& queue, CaptureConnection& connection) {
  int width = 0, height = 0;
  // Called before stateLock_ is taken below, because pictureSize() locks the same mutex.
  pictureSize(width, height);
  std::shared_ptr<FrameSource> source;
  {
    std::lock_guard guard(stateLock_);
    if (!output_ || inputs_.empty()) return false;
    source = source_;
    std::lock_guard outputGuard(output_->lock_);
    // The strong pointer keeps the delegate alive for the caller; it is null when the delegate is
    // gone, and then nothing is filmed.
    delegate = output_->delegate_.lock();
    queue = output_->queue_;
    connection = output_->connection_;
  }
  if (!delegate || !source) return false;
  // Drawing happens with no lock held, so a slow source does not block configuration calls. A
  // number is used up only when a picture is really drawn.
  source->fill(nextNumber_++, width, height, picture);
  return true;
}

bool CaptureSession::deliverFrameForTest() {
  PixelBuffer picture;
  std::shared_ptr<SampleBufferDelegate> delegate;
  std::shared_ptr<dispatch::Queue> queue;
  CaptureConnection connection;
  if (!film(picture, delegate, queue, connection)) return false;
  delegate->captureOutput(picture, connection);
  return true;
}

void CaptureSession::startRunning() {
  std::lock_guard guard(runLock_);
  if (running_) return;
  running_ = true;
  // The pacing switch is read only here, so changing it does not affect a session already running.
  if (cameraPaced) pacer_ = std::thread([this] { pace(); });
}

void CaptureSession::stopRunning() {
  {
    // Changing running_ under the lock keeps the pacer from missing the notification between its
    // check and its wait.
    std::lock_guard guard(runLock_);
    running_ = false;
  }
  wake_.notify_all();
  // Joined after runLock_ is released, because pace() needs that lock to see the change and leave.
  if (pacer_.joinable()) pacer_.join();
}

namespace {

// A picture handed to the delegate's queue and not yet done with: the item holds it, so it ends
// when the item ran or was dropped with its queue.
class PictureInFlight {
 public:
  explicit PictureInFlight(std::shared_ptr<std::atomic<bool>> waiting) : waiting_(std::move(waiting)) {}
  PictureInFlight(const PictureInFlight&) = delete;
  PictureInFlight& operator=(const PictureInFlight&) = delete;
  ~PictureInFlight() { *waiting_ = false; }

 private:
  std::shared_ptr<std::atomic<bool>> waiting_;
};

}  // namespace

// Films at the connection's frame duration (15 a second when none is set) until stopped; the
// pictures go to the delegate's queue, which the delegate keeps alive through its own pointer.
// Like the phone's output, which discards late pictures, a picture filmed while the last one
// still waits for the delegate or is being handled is dropped: a delegate slower than the
// camera gets fewer pictures, not a queue that grows without end.
void CaptureSession::pace() {
  auto due = std::chrono::steady_clock::now();
  const auto waiting = std::make_shared<std::atomic<bool>>(false);
  std::unique_lock guard(runLock_);
  while (running_) {
    // Filming runs without runLock_, so isRunning() and stopRunning() can take it meanwhile.
    guard.unlock();
    auto picture = std::make_shared<PixelBuffer>();
    std::shared_ptr<SampleBufferDelegate> delegate;
    std::shared_ptr<dispatch::Queue> queue;
    CaptureConnection connection;
    double seconds = 1.0 / 15;
    if (film(*picture, delegate, queue, connection)) {
      // A value of 1 with scale 30 gives 1/30 second. Only the maximum duration sets the pace.
      if (connection.maxFrameDurationScale > 0)
        seconds = static_cast<double>(connection.maxFrameDurationValue) / connection.maxFrameDurationScale;
      std::weak_ptr<SampleBufferDelegate> weak = delegate;
      // Gives up the strong reference, so that a waiting item does not keep the delegate alive;
      // the item locks the weak one when it runs.
      delegate.reset();
      // The exchange tests and sets in one step: true means the last picture is still in flight
      // and this one is dropped. It has already taken its number, so the delegate can see gaps.
      if (queue && !waiting->exchange(true)) {
        auto inFlight = std::make_shared<PictureInFlight>(waiting);
        queue->async([weak, picture, connection, inFlight] {
          if (auto target = weak.lock()) target->captureOutput(*picture, connection);
        });
      }
    }
    // Counted from the previous due time, not from now, so small delays do not add up. After a
    // long stall the wait returns at once until the schedule has caught up.
    due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    guard.lock();
    wake_.wait_until(guard, due, [this] { return !running_; });
  }
}

}  // namespace media

#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dispatch {
class Queue;
}

// The phone's cameras: devices, a capture session with a preset, and a video data output that
// hands bi-planar 4:2:0 pictures ("420v": a luma plane and an interleaved Cb/Cr plane) to a
// delegate on a serial queue. The stand-in films a test pattern (FrameSource), paced in real
// time while the session runs.
namespace media {

enum class CaptureDevicePosition { Unspecified, Back, Front };

struct CaptureDevice {
  std::string uniqueID;
  std::string localizedName;
  CaptureDevicePosition position = CaptureDevicePosition::Unspecified;

  // The video cameras of the phone, in the system's order; the back camera is the default.
  static std::vector<std::shared_ptr<CaptureDevice>> devices();
  static std::shared_ptr<CaptureDevice> defaultDevice();
  static void setDevicesForTest(std::vector<CaptureDevice> devices);
};

// "420v" pixel format code.
constexpr uint32_t kPixelFormat420YpCbCr8BiPlanarVideoRange = 875704438;

// One camera picture in its two planes; rows may be longer than the picture is wide.
struct PixelBuffer {
  int width = 0, height = 0;
  int lumaBytesPerRow = 0, chromaBytesPerRow = 0;
  std::vector<uint8_t> luma, chroma;
  uint32_t number = 0;        // the pattern's picture number
  bool lockable = true;       // test seam: the base address cannot be locked
  bool lockBaseAddress() const { return lockable; }
  void unlockBaseAddress() const {}
};

// Colours of the test pattern's quadrants as (Y, Cb, Cr), video range; top-left, top-right,
// bottom-left, bottom-right of the picture.
struct PatternColour {
  uint8_t y, cb, cr;
};
inline constexpr PatternColour kPatternQuadrants[4] = {
    {81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {235, 128, 128}};

// Makes camera pictures: by default four coloured quadrants, rows padded by 64 bytes.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual void fill(uint32_t number, int width, int height, PixelBuffer& picture);
};

enum class CaptureVideoOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

// The link between the camera and the output.
struct CaptureConnection {
  bool videoOrientationSupported = true;
  CaptureVideoOrientation videoOrientation = CaptureVideoOrientation::LandscapeRight;
  // Frame durations as (value, timescale), like CMTimeMake; 0 timescale: not set.
  int64_t minFrameDurationValue = 0, minFrameDurationScale = 0;
  int64_t maxFrameDurationValue = 0, maxFrameDurationScale = 0;
};

class SampleBufferDelegate {
 public:
  virtual ~SampleBufferDelegate() = default;
  virtual void captureOutput(const PixelBuffer& picture, const CaptureConnection& connection) = 0;
};

class VideoDataOutput {
 public:
  uint32_t pixelFormat = 0;
  // Below OS 5 the frame rate is bounded on the output instead of the connection.
  int64_t minFrameDurationValue = 0, minFrameDurationScale = 0;

  // Answers the queue it replaces: dropping the last reference to a queue waits for the
  // picture it is delivering, so callers holding a lock that delivery needs drop it later.
  std::shared_ptr<dispatch::Queue> setSampleBufferDelegate(std::weak_ptr<SampleBufferDelegate> delegate,
                                                           std::shared_ptr<dispatch::Queue> queue);
  bool hasDelegate() const;
  // The connection exists once the output is in a session with a camera.
  bool hasConnection() const;
  CaptureConnection connection() const;
  // Changes the connection under the output's lock; false when there is none.
  bool updateConnection(const std::function<void(CaptureConnection&)>& change);

 private:
  friend class CaptureSession;
  mutable std::mutex lock_;
  std::weak_ptr<SampleBufferDelegate> delegate_;
  std::shared_ptr<dispatch::Queue> queue_;
  bool connected_ = false;
  CaptureConnection connection_;
};

inline constexpr const char* kCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
inline constexpr const char* kCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";

class CaptureSession {
 public:
  CaptureSession();
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  void beginConfiguration() {}
  void commitConfiguration() {}
  std::string sessionPreset() const;
  void setSessionPreset(std::string preset);
  std::vector<std::shared_ptr<CaptureDevice>> inputs() const;
  void addInput(std::shared_ptr<CaptureDevice> device);
  void removeInput(const std::shared_ptr<CaptureDevice>& device);
  void addOutput(std::shared_ptr<VideoDataOutput> output);
  void startRunning();
  void stopRunning();
  bool isRunning() const;

  // The size of the camera's pictures: the preset's, upright when the connection is portrait.
  void pictureSize(int& width, int& height) const;
  // Films one picture and hands it to the output's delegate on the calling thread.
  bool deliverFrameForTest();
  void setFrameSource(std::shared_ptr<FrameSource> source);
  // Off: a running session films nothing by itself (tests then call deliverFrameForTest).
  static void setPacedForTest(bool paced);

 private:
  bool film(PixelBuffer& picture, std::shared_ptr<SampleBufferDelegate>& delegate,
            std::shared_ptr<dispatch::Queue>& queue, CaptureConnection& connection);
  void pace();

  mutable std::mutex stateLock_;  // preset, inputs, output, source: the pacer reads them
  std::string preset_ = "AVCaptureSessionPresetHigh";
  std::vector<std::shared_ptr<CaptureDevice>> inputs_;
  std::shared_ptr<VideoDataOutput> output_;
  std::shared_ptr<FrameSource> source_;
  uint32_t nextNumber_ = 0;
  mutable std::mutex runLock_;
  std::condition_variable wake_;
  bool running_ = false;
  std::thread pacer_;
};

}  // namespace media

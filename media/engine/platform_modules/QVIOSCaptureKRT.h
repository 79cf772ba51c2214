#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "media/engine/platform_modules/biplanar_to_i420.h"
#include "platform/media/capture_session.h"
#include "platform/ui/view.h"

// The view that drives one camera for a capture module: opens the camera by its unique id,
// applies size, frame rate and the phone's orientation, shows the preview inside a parent
// view, and turns each camera picture into I420 for its owner.
namespace mediaengine {

namespace videocapturemodule {
class VideoCaptureiOS;
}

class QVIOSCaptureKRT : public ui::View, public media::SampleBufferDelegate {
 public:
  QVIOSCaptureKRT();
  ~QVIOSCaptureKRT() override;
  void didInit() override;

  int registerOwner(videocapturemodule::VideoCaptureiOS* owner);
  void setCaptureDeviceById(const char* uniqueId);
  int setCaptureHeight(int height, int width, int frameRate);
  int startCapture() { return start(); }
  int stopCapture() { return stop(); }
  void openDevice(const char* uniqueId);
  int start();
  int stop();
  void setSize(MSVideoSize size);
  void changeSize();
  MSVideoSize getSize();
  void setFps(float fps);
  void setParentView(std::shared_ptr<ui::View> view);
  std::shared_ptr<ui::View> parentView() const { return parentView_; }
  void deviceOrientationNotify();

  void captureOutput(const media::PixelBuffer& picture,
                     const media::CaptureConnection& connection) override;

  // The preview layer's camera session and its video gravity.
  media::CaptureSession& session() { return *session_; }
  const std::shared_ptr<media::VideoDataOutput>& output() const { return output_; }
  const std::string& videoGravity() const { return videoGravity_; }
  MSVideoSize cameraVideoSize() const { return mCameraVideoSize; }
  bool downScalingRequired() const { return mDownScalingRequired != 0; }
  int deviceOrientation() const { return mDeviceOrientation; }
  float fps() const { return fps_; }
  const char* fpsContext() const { return fps_context; }

 private:
  void initIOSCapture();
  void applyFpsContext();

  std::recursive_mutex monitor_;  // the picture path, start, stop, setSize, setFps and the orientation
  std::mutex mutex_;              // the picture buffer against resizing
  std::shared_ptr<media::CaptureSession> session_ = std::make_shared<media::CaptureSession>();
  std::string videoGravity_ = "AVLayerVideoGravityResizeAspect";
  std::shared_ptr<media::CaptureDevice> input_;
  std::shared_ptr<media::VideoDataOutput> output_;
  float fps_ = 0;
  MSVideoSize mOutputVideoSize;
  MSVideoSize mCameraVideoSize;
  uint8_t mDownScalingRequired = 0;
  int mDeviceOrientation = 0;
  char fps_context[64] = {};
  MSPicture _pict;
  videocapturemodule::VideoCaptureiOS* _owner = nullptr;
  std::shared_ptr<ui::View> parentView_;
  bool observingOrientation_ = false;
};

}  // namespace mediaengine

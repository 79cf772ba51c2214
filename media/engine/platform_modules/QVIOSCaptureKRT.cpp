/*
 * Runs one camera session and turns its two-plane pictures into I420 frames for the registered
 * owner. didInit makes the output that the other calls use, so it has to run first; openDevice
 * then wires camera and output into the session, setCaptureHeight sets size and rate, and start
 * lets pictures flow into captureOutput. Size, orientation and the picture path share monitor_,
 * which is recursive because these methods call one another while holding it. mutex_ guards the
 * picture buffer and is taken inside monitor_, so keep that order.
 */
#include "media/engine/platform_modules/QVIOSCaptureKRT.h"

#include <cstdio>
#include <cstring>

#include "media/engine/platform_modules/video_capture_ios.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/device.h"

namespace mediaengine {
namespace {

// The phone's orientation as an angle; -1 for face up, face down and unknown.
int captureOrientationAngle(ui::DeviceOrientation orientation) {
  switch (orientation) {
    case ui::DeviceOrientation::Portrait: return 0;
    case ui::DeviceOrientation::LandscapeLeft: return 270;
    case ui::DeviceOrientation::LandscapeRight: return 90;
    case ui::DeviceOrientation::PortraitUpsideDown: return 180;
    default: return -1;
  }
}

media::CaptureVideoOrientation connectionOrientationFor(int angle) {
  switch (angle) {
    case 90: return media::CaptureVideoOrientation::LandscapeRight;
    case 180: return media::CaptureVideoOrientation::PortraitUpsideDown;
    case 270: return media::CaptureVideoOrientation::LandscapeLeft;
    default: return media::CaptureVideoOrientation::Portrait;
  }
}

}  // namespace

QVIOSCaptureKRT::QVIOSCaptureKRT() = default;

QVIOSCaptureKRT::~QVIOSCaptureKRT() {
  // The observer's callback holds a bare this, so it must be gone before the object is; stop() may
  // already have removed it.
  if (observingOrientation_)
    foundation::NotificationCenter::defaultCenter().removeObserver(this, ui::notify::kDeviceOrientationDidChange);
  session_->stopRunning();
}

void QVIOSCaptureKRT::didInit() {
  ui::View::didInit();
  initIOSCapture();
}

void QVIOSCaptureKRT::initIOSCapture() {
  output_ = std::make_shared<media::VideoDataOutput>();
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  // captureOutput reads a luma plane and an interleaved chroma plane, so this format and the copy
  // there have to change together.
  output_->pixelFormat = media::kPixelFormat420YpCbCr8BiPlanarVideoRange;
  fps_ = 0;
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, ui::notify::kDeviceOrientationDidChange,
      [this](const foundation::Notification&) { deviceOrientationNotify(); });
  observingOrientation_ = true;
}

int QVIOSCaptureKRT::registerOwner(videocapturemodule::VideoCaptureiOS* owner) {
  // Under the monitor: once this returns, no delivery to the old owner is under way.
  std::lock_guard guard(monitor_);
  // Not owned: an owner that goes away first has to register null, which captureOutput checks for.
  _owner = owner;
  return 0;
}

void QVIOSCaptureKRT::setCaptureDeviceById(const char* uniqueId) { openDevice(uniqueId); }

void QVIOSCaptureKRT::openDevice(const char* uniqueId) {
  std::shared_ptr<media::CaptureDevice> found;
  for (auto& device : media::CaptureDevice::devices())
    if (uniqueId && device->uniqueID == uniqueId) {
      found = device;
      break;
    }
  // An unknown or null id falls back to the default camera. input_ is kept apart from the
  // session's own list, so start() can add the camera again after stop() has emptied it.
  if (!found) found = media::CaptureDevice::defaultDevice();
  input_ = found;
  session_->beginConfiguration();
  if (input_) session_->addInput(input_);
  session_->addOutput(output_);
  session_->commitConfiguration();
}

int QVIOSCaptureKRT::setCaptureHeight(int height, int width, int frameRate) {
  const int angle = captureOrientationAngle(ui::Device::current().orientation());
  {
    // The call's thread sets it while the camera's pictures read it.
    std::lock_guard guard(monitor_);
    // A phone lying flat gives -1 and keeps the last known angle. The angle is stored before
    // setSize, which takes the orientation and the order of width and height from it.
    if (angle >= 0) mDeviceOrientation = angle;
  }
  setSize({width, height});
  setFps(static_cast<float>(frameRate));
  return 0;
}

void QVIOSCaptureKRT::setSize(MSVideoSize size) {
  std::lock_guard guard(monitor_);
  session_->beginConfiguration();
  // Comparing the product lets a size match either way round: 240 × 320 and 320 × 240 both give
  // 76800. An unlisted size such as 352 × 288 (101376) ends up as 480 × 360.
  const long pixels = static_cast<long>(size.width) * size.height;
  if (pixels == 320L * 240) {
    session_->setSessionPreset(media::kCaptureSessionPreset640x480);
    mCameraVideoSize = {640, 480};
    mOutputVideoSize = {320, 240};
    mDownScalingRequired = 1;
  } else if (pixels == 640L * 480) {
    session_->setSessionPreset(media::kCaptureSessionPreset640x480);
    mCameraVideoSize = {640, 480};
    mOutputVideoSize = {640, 480};
    mDownScalingRequired = 0;
  } else {
    session_->setSessionPreset(media::kCaptureSessionPresetMedium);
    mCameraVideoSize = {480, 360};
    mOutputVideoSize = {480, 360};
    mDownScalingRequired = 0;
  }
  const auto orientation = connectionOrientationFor(mDeviceOrientation);
  output_->updateConnection([orientation](media::CaptureConnection& connection) {
    if (connection.videoOrientationSupported) connection.videoOrientation = orientation;
  });
  // Upright pictures are taller than wide: 640 × 480 becomes 480 × 640 at 0 or 180 degrees.
  if (mDeviceOrientation == 0 || mDeviceOrientation == 180)
    std::swap(mOutputVideoSize.width, mOutputVideoSize.height);
  // The buffer must follow the new size before monitor_ is released, because captureOutput drops
  // pictures when the two differ.
  changeSize();
  session_->commitConfiguration();
}

void QVIOSCaptureKRT::changeSize() {
  std::lock_guard guard(mutex_);
  resizePicture(_pict, mOutputVideoSize.width, mOutputVideoSize.height);
}

MSVideoSize QVIOSCaptureKRT::getSize() {
  std::lock_guard guard(monitor_);
  return mOutputVideoSize;
}

void QVIOSCaptureKRT::setFps(float fps) {
  std::lock_guard guard(monitor_);
  session_->beginConfiguration();
  if (ui::Device::current().systemVersionNumber() < 5.0) {
    output_->minFrameDurationValue = 1;
    output_->minFrameDurationScale = static_cast<int64_t>(fps);
  } else {
    // The camera never runs faster than 12 pictures a second on these systems.
    const int64_t scale = fps >= 12 ? 12 : static_cast<int64_t>(fps);
    // Equal shortest and longest durations pin the rate: 15 asked for gives 1/12 second per
    // picture, 10 gives 1/10. fps_ below keeps the 15.
    output_->updateConnection([scale](media::CaptureConnection& connection) {
      connection.minFrameDurationValue = connection.maxFrameDurationValue = 1;
      connection.minFrameDurationScale = connection.maxFrameDurationScale = scale;
    });
  }
  session_->commitConfiguration();
  fps_ = fps;
  applyFpsContext();
}

void QVIOSCaptureKRT::applyFpsContext() {
  // The doubled percent sign leaves a %f in the result, so fps_context is itself a format string
  // for the measured rate; 15 gives "Captured mean fps=%f, expected=15.000000".
  std::snprintf(fps_context, sizeof fps_context, "Captured mean fps=%%f, expected=%f", fps_);
}

int QVIOSCaptureKRT::start() {
  std::shared_ptr<dispatch::Queue> retiredQueue;  // dropped after the monitor, as in stop()
  std::lock_guard guard(monitor_);
  if (!session_->isRunning()) {
    // A stop took the camera out of the session: a start films with it again.
    if (input_ && session_->inputs().empty()) {
      session_->beginConfiguration();
      session_->addInput(input_);
      session_->commitConfiguration();
    }
    retiredQueue = output_->setSampleBufferDelegate(weakSelf<QVIOSCaptureKRT>(),
                                                    dispatch::Queue::serial("CaptureQueue"));
    session_->startRunning();
    applyFpsContext();
  }
  return 0;
}

int QVIOSCaptureKRT::stop() {
  // Released after the monitor: its last picture may be waiting for the monitor.
  std::shared_ptr<dispatch::Queue> retiredQueue;
  {
    std::lock_guard guard(monitor_);
    session_->beginConfiguration();
    for (auto& input : session_->inputs()) session_->removeInput(input);
    session_->commitConfiguration();
    if (session_->isRunning()) {
      session_->stopRunning();
      retiredQueue = output_->setSampleBufferDelegate({}, nullptr);
    }
  }
  // Clearing the flag keeps the destructor from removing the observer a second time.
  if (observingOrientation_) {
    foundation::NotificationCenter::defaultCenter().removeObserver(this, ui::notify::kDeviceOrientationDidChange);
    observingOrientation_ = false;
  }
  removeFromSuperview();
  return 0;
}

void QVIOSCaptureKRT::deviceOrientationNotify() {
  int angle = captureOrientationAngle(ui::Device::current().orientation());
  // Unlike in setCaptureHeight, a phone lying flat counts as upright here.
  if (angle < 0) angle = 0;
  std::lock_guard guard(monitor_);
  if (angle == mDeviceOrientation) return;
  mDeviceOrientation = angle;
  // getSize may return the swapped size, which setSize still recognises by its product: 480 × 640
  // at 0 degrees becomes 640 × 480 at 90.
  setSize(getSize());
}

void QVIOSCaptureKRT::setParentView(std::shared_ptr<ui::View> view) {
  // A stop took the preview out of its view: the same view takes it again.
  if (view == parentView_ && (!view || superview() == view.get())) return;
  if (parentView_) {
    removeFromSuperview();
    parentView_.reset();
  }
  parentView_ = std::move(view);
  if (!parentView_) return;
  switch (parentView_->contentMode()) {
    case ui::ContentMode::ScaleAspectFit: videoGravity_ = "AVLayerVideoGravityResizeAspect"; break;
    case ui::ContentMode::ScaleAspectFill: videoGravity_ = "AVLayerVideoGravityResizeAspectFill"; break;
    default: videoGravity_ = "AVLayerVideoGravityResize"; break;
  }
  parentView_->insertSubview(self<ui::View>(), 0);
  setFrame(parentView_->bounds());
}

void QVIOSCaptureKRT::captureOutput(const media::PixelBuffer& picture,
                                    const media::CaptureConnection& connection) {
  std::lock_guard guard(monitor_);
  if (!picture.lockBaseAddress()) return;
  struct Unlock {
    const media::PixelBuffer& picture;
    ~Unlock() { picture.unlockBaseAddress(); }
  } unlock{picture};
  const int planeWidth = picture.width, planeHeight = picture.height;
  const bool back = input_ && input_->position == media::CaptureDevicePosition::Back;
  // Serves the size check only; the copy takes its own copyRotation. When the connection cannot
  // turn pictures, an upright phone is taken to get a sideways plane, so width and height are
  // compared crosswise: 240 × 320 with factor 2 needs 480 × 640 and fits a 640 × 480 plane.
  int checkRotation = 0;
  if (!connection.videoOrientationSupported) {
    switch (mDeviceOrientation) {
      case 0: checkRotation = 90; break;
      case 90: checkRotation = back ? 180 : 0; break;
      case 270: checkRotation = back ? 0 : 180; break;
      default: checkRotation = 0; break;
    }
  }
  const int factor = mDownScalingRequired ? 2 : 1;
  const int w = mOutputVideoSize.width, h = mOutputVideoSize.height;
  if (checkRotation % 180 == 0) {
    if (w * factor > planeWidth || h * factor > planeHeight) return;
  } else if (w * factor > planeHeight || h * factor > planeWidth) {
    return;
  }
  // The copy reads the top-left w × h pixels unturned: a picture that cannot cover them, or a
  // picture buffer of another size, is dropped rather than read out of bounds.
  if (w <= 0 || h <= 0 || w > planeWidth || h > planeHeight || _pict.w != w || _pict.h != h) return;
  // The last row needs only w bytes, not a full stride. Chroma has half the rows, each with w
  // bytes of interleaved pairs: 640 × 480 with 640-byte rows needs 307200 luma and 153600 chroma
  // bytes.
  if (picture.luma.size() < static_cast<size_t>(picture.lumaBytesPerRow) * (h - 1) + w ||
      picture.chroma.size() < static_cast<size_t>(picture.chromaBytesPerRow) * (h / 2 - 1) + w)
    return;
  // A half turn keeps width and height, so the checks above hold for it too.
  const int copyRotation = (mDeviceOrientation == 90 || mDeviceOrientation == 270) ? 180 : 0;
  copy_biplanar_to_i420_with_rotation(_pict, picture.luma.data(), picture.chroma.data(), copyRotation,
                                      w, h, picture.lumaBytesPerRow, picture.chromaBytesPerRow, true);
  // Held while the owner reads, since the frame points into _pict. The next picture overwrites
  // those planes, so the owner must copy what it wants to keep. It must not call setSize from the
  // callback either: changeSize would lock mutex_ again on the same thread, and that mutex is not
  // recursive.
  std::lock_guard pictureGuard(mutex_);
  videocapturemodule::VideoFrameI420 frame;
  frame.y_plane = _pict.planes[0];
  frame.u_plane = _pict.planes[1];
  frame.v_plane = _pict.planes[2];
  frame.y_pitch = _pict.strides[0];
  frame.u_pitch = frame.v_pitch = _pict.strides[1];
  frame.width = static_cast<uint16_t>(_pict.w);
  frame.height = static_cast<uint16_t>(_pict.h);
  if (_owner) _owner->IncomingFrameI420(frame, 0);
}

}  // namespace mediaengine

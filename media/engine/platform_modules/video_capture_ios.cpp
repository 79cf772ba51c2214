/*
 * Lists the phone's cameras and runs a capture module for one of them, turning the pictures of its
 * capture view into engine frames. Init looks the wanted ID up in the camera list and gives it to
 * the view, StartCapture passes on size and rate and then posts the start, and pictures enter
 * through IncomingFrameI420, which copies them for the registered sink. Starting, stopping and
 * re-parenting the view are posted to the main thread and return before they take effect. Init has
 * to succeed before the capture calls, which use the view holder without testing it.
 */
#include "media/engine/platform_modules/video_capture_ios.h"

#include <chrono>
#include <cstring>

#include "media/engine/platform_modules/QVIOSCaptureKRT.h"
#include "media/engine/video_capture/video_devices.h"
#include "platform/base/dispatch.h"
#include "platform/base/log.h"
#include "platform/media/capture_session.h"
#include "platform/ui/alert_view.h"

namespace mediaengine::videocapturemodule {
namespace {

constexpr uint32_t kCaptureTextLength = 1024;

// The row order is the index GetCapability takes, and the number of rows has to match the literal
// 3 used there and in NumberOfCapabilities.
struct CapabilityRow {
  unsigned int width, height, maxFps;
};
// All portrait; the capture view picks the camera preset by the pixel count.
constexpr CapabilityRow kCaptureCapabilities[] = {{288, 352, 15}, {240, 320, 15}, {480, 640, 15}};

// Writes the text with its terminating zero; false (and nothing kept) when it does not fit.
bool copyCaptureText(const std::string& text, char* out, uint32_t length) {
  if (!out) return false;
  std::memset(out, 0, length);
  // The zero needs a byte of its own: 1023 characters fit a length of 1024, while 1024 characters
  // are refused instead of being cut short.
  if (text.size() + 1 > length) {
    std::memset(out, 0, length);
    return false;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

// ---- camera list ----

QVVideoCaptureiOSDeviceInfoObjC::QVVideoCaptureiOSDeviceInfoObjC() {
  // The support flag starts false and has to be set first, or initializeVariables would return
  // without reading the camera list.
  checkOSSupported();
  initializeVariables();
}

bool QVVideoCaptureiOSDeviceInfoObjC::checkOSSupported() {
  _OSSupportedInfo = true;
  return true;
}

void QVVideoCaptureiOSDeviceInfoObjC::initializeVariables() {
  if (!_OSSupportedInfo) return;
  _captureDeviceCountInfo = 0;
  getCaptureDevices();
}

int QVVideoCaptureiOSDeviceInfoObjC::getCaptureDevices() {
  if (!_OSSupportedInfo) return 0;
  _captureDeviceCountInfo = static_cast<int32_t>(media::CaptureDevice::devices().size());
  return _captureDeviceCountInfo < 0 ? 0 : _captureDeviceCountInfo;
}

int QVVideoCaptureiOSDeviceInfoObjC::getCaptureDeviceCount() {
  if (!_OSSupportedInfo) return 0;
  getCaptureDevices();
  return _captureDeviceCountInfo;
}

int QVVideoCaptureiOSDeviceInfoObjC::getDeviceNamesFromIndex(uint32_t index, char* name,
                                                             uint32_t nameLength, char* uniqueId,
                                                             uint32_t uniqueIdLength, char*, uint32_t) {
  if (!_OSSupportedInfo) return 0;
  if (index >= static_cast<uint32_t>(_captureDeviceCountInfo)) return -1;
  const auto list = media::CaptureDevice::devices();
  // The list is fetched again after the count was taken and may have become shorter; this second
  // check keeps a stale count from indexing past its end.
  if (index >= list.size() || !list[index]) return -1;
  if (!copyCaptureText(list[index]->localizedName, name, nameLength)) return -1;
  if (!copyCaptureText(list[index]->uniqueID, uniqueId, uniqueIdLength)) return -1;
  return 0;
}

int QVVideoCaptureiOSDeviceInfoObjC::displayCaptureSettingsDialogBoxWithDevice(
    const char* device, const char* title, void*, uint32_t, uint32_t) {
  if (!_OSSupportedInfo) return 0;
  const std::string deviceText = device ? device : "";
  auto alert = foundation::make<ui::AlertView>(title ? title : "", "Device " + deviceText + " is capturing",
                                               std::weak_ptr<ui::AlertViewDelegate>{}, "Alright",
                                               std::vector<std::string>{});
  alert->show();
  return 0;
}

uint32_t VideoCaptureiOSDeviceInfo::NumberOfDevices() {
  return static_cast<uint32_t>(info_.getCaptureDeviceCount());
}

int32_t VideoCaptureiOSDeviceInfo::GetDeviceName(uint32_t deviceNumber, char* deviceNameUTF8,
                                                 uint32_t deviceNameLength, char* deviceUniqueIdUTF8,
                                                 uint32_t deviceUniqueIdUTF8Length,
                                                 char* productUniqueIdUTF8,
                                                 uint32_t productUniqueIdUTF8Length) {
  return info_.getDeviceNamesFromIndex(deviceNumber, deviceNameUTF8, deviceNameLength,
                                       deviceUniqueIdUTF8, deviceUniqueIdUTF8Length,
                                       productUniqueIdUTF8, productUniqueIdUTF8Length);
}

int32_t VideoCaptureiOSDeviceInfo::NumberOfCapabilities(const char*) { return 3; }

int32_t VideoCaptureiOSDeviceInfo::GetCapability(const char*, uint32_t number,
                                                 CaptureCapability& capability) {
  if (number < 3) {
    capability.width = kCaptureCapabilities[number].width;
    capability.height = kCaptureCapabilities[number].height;
    capability.maxFPS = kCaptureCapabilities[number].maxFps;
  }
  return 0;
}

int32_t VideoCaptureiOSDeviceInfo::GetBestMatchedCapability(const char*, const CaptureCapability&,
                                                            CaptureCapability&) {
  foundation::logf("VideoCapture %d: NumberOfCapabilities is not supported on the Mac platform.", id_);
  return -1;
}

int32_t VideoCaptureiOSDeviceInfo::DisplayCaptureSettingsDialogBox(const char* deviceUniqueIdUTF8,
                                                                   const char* dialogTitleUTF8,
                                                                   void* parentWindow, uint32_t x,
                                                                   uint32_t y) {
  return info_.displayCaptureSettingsDialogBoxWithDevice(deviceUniqueIdUTF8, dialogTitleUTF8,
                                                         parentWindow, x, y);
}

int32_t VideoCaptureiOSDeviceInfo::CreateCapabilityMap(const char*) {
  foundation::logf("VideoCapture %d: NumberOfCapabilities is not supported on the Mac platform.", id_);
  return -1;
}

VideoCaptureiOSDeviceInfo* CreateDeviceInfo(int32_t id) { return new VideoCaptureiOSDeviceInfo(id); }

// ---- holder ----

VideoCaptureiOSInfo::VideoCaptureiOSInfo() : view_(foundation::make<QVIOSCaptureKRT>()) {}

VideoCaptureiOSInfo::~VideoCaptureiOSInfo() {
  // The view leaves its parent on the main thread, where views live.
  auto view = std::move(view_);
  // The block's own copy keeps the view alive after this holder is gone, until the removal has
  // run.
  dispatch::Queue::main().async([view] { view->removeFromSuperview(); });
}

int VideoCaptureiOSInfo::registerOwner(VideoCaptureiOS* owner) { return view_->registerOwner(owner); }

int VideoCaptureiOSInfo::setCaptureDeviceById(const char* uniqueId) {
  view_->setCaptureDeviceById(uniqueId);
  return 0;
}

int VideoCaptureiOSInfo::setCaptureHeight(int height, int width, int frameRate) {
  return view_->setCaptureHeight(height, width, frameRate);
}

int VideoCaptureiOSInfo::startCapture() {
  // The block captures a copy of the pointer rather than this, since the holder may be deleted
  // before the main thread gets to it.
  auto view = view_;
  dispatch::Queue::main().async([view] { view->startCapture(); });
  return 0;
}

int VideoCaptureiOSInfo::stopCapture() {
  auto view = view_;
  dispatch::Queue::main().async([view] { view->stopCapture(); });
  return 0;
}

int VideoCaptureiOSInfo::setParentView(void* window) {
  auto view = view_;
  // The raw pointer becomes a weak one here, while the caller still vouches for the window, so the
  // posted block does not keep the window alive. A window that dies in between is skipped.
  std::weak_ptr<ui::View> parent;
  if (window) parent = static_cast<ui::View*>(window)->self<ui::View>();
  // An expired parent and a null window both lock to null, so this flag tells them apart: only a
  // null window passes a null parent on to the view.
  const bool none = window == nullptr;
  dispatch::Queue::main().async([view, parent, none] {
    auto target = parent.lock();
    if (target || none) view->setParentView(std::move(target));
  });
  return 0;
}

// ---- capture module ----

VideoCaptureiOS::VideoCaptureiOS(int32_t id) : id_(id) {}

VideoCaptureiOS::~VideoCaptureiOS() {
  foundation::logf("VideoCapture %d: ~VideoCaptureMacQTKit() called", id_);
  // The view can outlive this module, because its removal is only posted, so the link back has to
  // be cut before the holder is deleted. After a failed Init the pointer may still be null.
  if (_captureDevice) {
    _captureDevice->registerOwner(nullptr);  // later pictures are dropped
    delete _captureDevice;
  }
  delete deviceInfo_;
}

VideoCaptureiOS* VideoCaptureiOS::Create(int32_t id, const char* deviceUniqueIdUTF8) {
  auto* module = new VideoCaptureiOS(id);
  // The module is returned with a count of 1, which the caller gives back through Release. When
  // Init fails, the module is deleted directly and the count plays no part.
  module->AddRef();
  if (module->Init(id, deviceUniqueIdUTF8) != 0) {
    delete module;
    return nullptr;
  }
  return module;
}

int32_t VideoCaptureiOS::Release() {
  // The new count is kept in a local, because references_ is gone once the module has deleted
  // itself.
  const int32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

int32_t VideoCaptureiOS::Init(int32_t id, const char* deviceUniqueIdUTF8) {
  std::lock_guard guard(apiLock_);
  const std::string uniqueId = deviceUniqueIdUTF8 ? deviceUniqueIdUTF8 : "";
  if (uniqueId.size() > kCaptureTextLength) return -1;
  deviceUniqueId_ = uniqueId;
  _captureDevice = new VideoCaptureiOSInfo;
  if (_captureDevice->registerOwner(this) == -1) {
    foundation::logf("VideoCapture %d: Failed to register owner for _captureDevice", id);
    return -1;
  }
  if (uniqueId.empty()) return 0;  // the module exists; no camera is opened
  deviceInfo_ = CreateDeviceInfo(0);
  const int count = static_cast<int>(deviceInfo_->NumberOfDevices());
  if (count < 0) {
    foundation::logf("VideoCapture %d: No Capture Devices Present", id);
    return -1;
  }
  char name[kCaptureTextLength], unique[kCaptureTextLength], product[kCaptureTextLength];
  bool found = false;
  // NumberOfDevices has just refreshed the cached count that GetDeviceName checks, so it has to
  // run before this loop. With a count of 0 the loop is skipped and the search ends as not found.
  for (int index = 0; index < count; ++index) {
    std::memset(name, 0, sizeof name);
    std::memset(unique, 0, sizeof unique);
    std::memset(product, 0, sizeof product);
    if (deviceInfo_->GetDeviceName(index, name, kCaptureTextLength, unique, kCaptureTextLength,
                                   product, kCaptureTextLength) == -1) {
      foundation::logf("VideoCapture %d: GetDeviceName returned -1 for index %d", id, index);
      return -1;
    }
    if (uniqueId == unique) {
      found = true;
      // Leaving at once keeps the matched ID in unique, which is handed to the view after the
      // loop.
      break;
    }
  }
  if (!found) {
    foundation::logf("VideoCapture %d: Failed to find capture device unique ID %s", id, uniqueId.c_str());
    return -1;
  }
  if (_captureDevice->setCaptureDeviceById(unique) == -1) {
    foundation::logf("VideoCapture %d: the capture view refused camera %s", id, unique);
    return -1;
  }
  foundation::logf("VideoCapture %d: successfully Init VideoCaptureMacQTKit", id);
  return 0;
}

// Size and rate are stored before the view has accepted them, so CaptureSettings reports the last
// request even when this call answers -1.
int32_t VideoCaptureiOS::StartCapture(const CaptureCapability& capability) {
  captureWidth_ = static_cast<int32_t>(capability.width);
  captureHeight_ = static_cast<int32_t>(capability.height);
  captureFrameRate_ = static_cast<int32_t>(capability.maxFPS);
  if (_captureDevice->setCaptureHeight(captureHeight_, captureWidth_, captureFrameRate_) == -1) {
    foundation::logf("VideoCapture %d: Could not set width=%d height=%d frameRate=%d", id_,
                     captureWidth_, captureHeight_, captureFrameRate_);
    return -1;
  }
  _captureDevice->startCapture();
  // Set as soon as the start is posted, so CaptureStarted can be true before the camera delivers.
  isCapturing_ = true;
  return 0;
}

int32_t VideoCaptureiOS::StopCapture() {
  _captureDevice->stopCapture();
  isCapturing_ = false;
  return 0;
}

// Before the first StartCapture this gives the defaults, 352 by 288 at 30 frames a second.
int32_t VideoCaptureiOS::CaptureSettings(CaptureCapability& settings) {
  settings.width = static_cast<unsigned int>(captureWidth_);
  settings.height = static_cast<unsigned int>(captureHeight_);
  settings.maxFPS = static_cast<unsigned int>(captureFrameRate_);
  return 0;
}

int32_t VideoCaptureiOS::SetLocalVideoWindow(void* window) {
  _captureDevice->setParentView(window);
  return 0;
}

// Waits for a delivery in progress, so once it returns the former sink is no longer called. The
// lock is not recursive: a sink must not register another one from within onCapturedFrame.
void VideoCaptureiOS::RegisterCaptureDataCallback(VideoFrameSink* sink) {
  std::lock_guard guard(sinkLock_);
  sink_ = sink;
}

// Copies the picture, stamps it and hands it to the sink on the calling thread. The stamp is
// microseconds times 9 / 100, so one second, 1000000, becomes 90000 ticks; the cast to 32 bits
// makes it wrap after about 13 hours.
int32_t VideoCaptureiOS::IncomingFrameI420(const VideoFrameI420& frame, int64_t) {
  const int w = frame.width, h = frame.height;
  if (w <= 0 || h <= 0 || !frame.y_plane || !frame.u_plane || !frame.v_plane) return -1;
  I420Frame picture;
  picture.allocate(w, h);
  // RTP time (90 kHz) of the arrival: the view hands no capture time.
  picture.timestamp = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count() *
                                            9 / 100);
  for (int row = 0; row < h; ++row)
    std::memcpy(picture.y() + static_cast<size_t>(row) * w, frame.y_plane + static_cast<size_t>(row) * frame.y_pitch, w);
  // Each chroma plane has half the width and half the height, rounded down: a 480 by 640 picture
  // takes 320 rows of 240 bytes for u and the same for v.
  for (int row = 0; row < h / 2; ++row) {
    std::memcpy(picture.u() + static_cast<size_t>(row) * (w / 2), frame.u_plane + static_cast<size_t>(row) * frame.u_pitch, w / 2);
    std::memcpy(picture.v() + static_cast<size_t>(row) * (w / 2), frame.v_plane + static_cast<size_t>(row) * frame.v_pitch, w / 2);
  }
  // Taken only after the copying, so registering a sink never waits for a copy. Without a sink the
  // picture is dropped and the answer is still 0.
  std::lock_guard guard(sinkLock_);
  if (sink_) sink_->onCapturedFrame(picture);
  return 0;
}

}  // namespace mediaengine::videocapturemodule

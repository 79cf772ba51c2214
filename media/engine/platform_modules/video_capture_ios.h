#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/engine/interface/engine_types.h"

// The phone's camera source of the video engine: the camera-information object (device list,
// names, three capabilities) and one capture module per opened camera, which drives a capture
// view (QVIOSCaptureKRT) through a small holder and passes the view's I420 pictures on to the
// engine's frame sink.
namespace mediaengine {

class VideoFrameSink;
class QVIOSCaptureKRT;

namespace videocapturemodule {

// The engine's I420 frame record: plane pointers and pitches of a tightly packed picture.
struct VideoFrameI420 {
  uint8_t* y_plane = nullptr;
  uint8_t* u_plane = nullptr;
  uint8_t* v_plane = nullptr;
  int y_pitch = 0, u_pitch = 0, v_pitch = 0;
  uint16_t width = 0, height = 0;
};

// Lists the cameras; answers 0 for everything while the system does not support capture.
class QVVideoCaptureiOSDeviceInfoObjC {
 public:
  QVVideoCaptureiOSDeviceInfoObjC();
  bool checkOSSupported();
  void initializeVariables();
  int getCaptureDevices();
  int getCaptureDeviceCount();
  int getDeviceNamesFromIndex(uint32_t index, char* name, uint32_t nameLength, char* uniqueId,
                              uint32_t uniqueIdLength, char* productId, uint32_t productIdLength);
  int displayCaptureSettingsDialogBoxWithDevice(const char* device, const char* title,
                                                void* parentWindow, uint32_t x, uint32_t y);

 private:
  bool _OSSupportedInfo = false;
  int32_t _captureDeviceCountInfo = 0;
};

class VideoCaptureiOSDeviceInfo {
 public:
  explicit VideoCaptureiOSDeviceInfo(int32_t id) : id_(id) {}
  int32_t Init() { return 0; }
  uint32_t NumberOfDevices();
  int32_t GetDeviceName(uint32_t deviceNumber, char* deviceNameUTF8, uint32_t deviceNameLength,
                        char* deviceUniqueIdUTF8, uint32_t deviceUniqueIdUTF8Length,
                        char* productUniqueIdUTF8 = nullptr, uint32_t productUniqueIdUTF8Length = 0);
  int32_t NumberOfCapabilities(const char* deviceUniqueIdUTF8);
  int32_t GetCapability(const char* deviceUniqueIdUTF8, uint32_t deviceCapabilityNumber,
                        CaptureCapability& capability);
  int32_t GetBestMatchedCapability(const char* deviceUniqueIdUTF8,
                                   const CaptureCapability& requested, CaptureCapability& resulting);
  int32_t DisplayCaptureSettingsDialogBox(const char* deviceUniqueIdUTF8,
                                          const char* dialogTitleUTF8, void* parentWindow,
                                          uint32_t positionX, uint32_t positionY);
  int32_t CreateCapabilityMap(const char* deviceUniqueIdUTF8);

 private:
  int32_t id_;
  QVVideoCaptureiOSDeviceInfoObjC info_;
};

// Holds the capture view of one module and forwards to it.
class VideoCaptureiOSInfo {
 public:
  VideoCaptureiOSInfo();
  ~VideoCaptureiOSInfo();
  int registerOwner(class VideoCaptureiOS* owner);
  int setCaptureDeviceById(const char* uniqueId);
  int setCaptureHeight(int height, int width, int frameRate);
  int startCapture();  // posted to the main thread
  int stopCapture();   // posted to the main thread
  int setParentView(void* window);  // posted to the main thread
  const std::shared_ptr<QVIOSCaptureKRT>& view() const { return view_; }

 private:
  std::shared_ptr<QVIOSCaptureKRT> view_;
};

class VideoCaptureiOS {
 public:
  explicit VideoCaptureiOS(int32_t id);
  ~VideoCaptureiOS();
  VideoCaptureiOS(const VideoCaptureiOS&) = delete;
  VideoCaptureiOS& operator=(const VideoCaptureiOS&) = delete;

  // The module factory: null when Init fails.
  static VideoCaptureiOS* Create(int32_t id, const char* deviceUniqueIdUTF8);

  int32_t AddRef() { return ++references_; }
  int32_t Release();

  int32_t Init(int32_t id, const char* deviceUniqueIdUTF8);
  int32_t StartCapture(const CaptureCapability& capability);
  int32_t StopCapture();
  bool CaptureStarted() const { return isCapturing_; }
  int32_t CaptureSettings(CaptureCapability& settings);
  int32_t SetLocalVideoWindow(void* window);
  const char* CurrentDeviceName() const { return deviceUniqueId_.c_str(); }

  // Where captured pictures go; none drops them.
  void RegisterCaptureDataCallback(VideoFrameSink* sink);
  // The I420 frame entry: copies the picture into the engine.
  int32_t IncomingFrameI420(const VideoFrameI420& frame, int64_t captureTime);

  VideoCaptureiOSInfo* captureDevice() { return _captureDevice; }

 private:
  std::recursive_mutex apiLock_;
  std::atomic<int32_t> references_{0};
  std::string deviceUniqueId_;
  VideoCaptureiOSInfo* _captureDevice = nullptr;
  VideoCaptureiOSDeviceInfo* deviceInfo_ = nullptr;
  bool isCapturing_ = false;
  int32_t id_;
  int32_t captureWidth_ = 352, captureHeight_ = 288, captureFrameRate_ = 30;
  std::mutex sinkLock_;
  VideoFrameSink* sink_ = nullptr;
};

VideoCaptureiOSDeviceInfo* CreateDeviceInfo(int32_t id);

}  // namespace videocapturemodule
}  // namespace mediaengine

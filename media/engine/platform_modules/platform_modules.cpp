/*
 * Connects the engine's environment to the platform's cameras and its OpenGL renderer. Cameras are
 * listed as lasting objects, each opening a capture module when first started or given a window.
 * Each renderer request builds a sink with its own module and one full-size stream, and frames go
 * straight to that stream.
 */
#include "media/engine/platform_modules/platform_modules.h"

#include <atomic>
#include <map>
#include <mutex>

#include "media/engine/platform_modules/video_capture_ios.h"
#include "media/engine/platform_modules/video_render_iphone.h"
#include "media/engine/video_capture/video_devices.h"

namespace mediaengine {
namespace {

// One counter numbers both capture and render modules, so an id is not shared between the two
// kinds.
std::atomic<int32_t> nextPlatformModuleId{1};

// One platform camera as the engine sees it; its capture module is made on first use.
class PlatformCamera final : public VideoCaptureDevice {
 public:
  PlatformCamera(std::string name, std::string uniqueId)
      : name_(std::move(name)), uniqueId_(std::move(uniqueId)) {}
  ~PlatformCamera() override {
    if (module_) {
      module_->RegisterCaptureDataCallback(nullptr);
      module_->Release();
    }
  }

  std::string name() const override { return name_; }
  std::string uniqueId() const override { return uniqueId_; }
  std::vector<CaptureCapability> capabilities() const override {
    videocapturemodule::VideoCaptureiOSDeviceInfo info(0);
    std::vector<CaptureCapability> list(static_cast<size_t>(info.NumberOfCapabilities(uniqueId_.c_str())));
    for (size_t i = 0; i < list.size(); ++i)
      info.GetCapability(uniqueId_.c_str(), static_cast<uint32_t>(i), list[i]);
    return list;
  }
  int start(const CaptureCapability& capability, VideoFrameSink* sink) override {
    std::lock_guard guard(lock_);
    if (!openModule()) return -1;
    // The sink is registered before capture starts, so the first frame already has a receiver.
    module_->RegisterCaptureDataCallback(sink);
    return module_->StartCapture(capability);
  }
  // Capture stops before the sink is taken away. The module is kept for the next start, and a
  // camera that was never opened answers 0.
  int stop() override {
    std::lock_guard guard(lock_);
    if (!module_) return 0;
    module_->StopCapture();
    module_->RegisterCaptureDataCallback(nullptr);
    return 0;
  }
  int setLocalVideoWindow(void* window) override {
    std::lock_guard guard(lock_);
    if (!openModule()) return -1;
    return module_->SetLocalVideoWindow(window);
  }

 private:
  // Called with lock_ held, so two callers cannot both create a module. A failed creation leaves
  // the pointer null, and the next call tries again.
  bool openModule() {
    if (!module_) module_ = videocapturemodule::VideoCaptureiOS::Create(nextPlatformModuleId++, uniqueId_.c_str());
    return module_ != nullptr;
  }

  const std::string name_, uniqueId_;
  std::mutex lock_;
  videocapturemodule::VideoCaptureiOS* module_ = nullptr;
};

// The cameras the engine lists, the same object for the same camera every time.
class PlatformCameraList {
 public:
  std::vector<std::shared_ptr<VideoCaptureDevice>> devices() {
    videocapturemodule::VideoCaptureiOSDeviceInfo info(0);
    std::vector<std::shared_ptr<VideoCaptureDevice>> list;
    std::lock_guard guard(lock_);
    const uint32_t count = info.NumberOfDevices();
    for (uint32_t index = 0; index < count; ++index) {
      char name[1024] = {}, uniqueId[1024] = {};
      // A camera whose name cannot be read is left out, so list positions may differ from device
      // indexes.
      if (info.GetDeviceName(index, name, sizeof name, uniqueId, sizeof uniqueId) != 0) continue;
      // A new id gets an empty entry that is filled at once. Entries are not removed, so a camera
      // that disappears and returns is the same object.
      auto& camera = cameras_[uniqueId];
      if (!camera) camera = std::make_shared<PlatformCamera>(name, uniqueId);
      list.push_back(camera);
    }
    return list;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::shared_ptr<VideoCaptureDevice>> cameras_;
};

// One window's render module with the one stream the engine draws there.
class GLRenderSink final : public VideoRenderSink {
 public:
  GLRenderSink(int renderId, void* window)
      : renderId_(static_cast<uint32_t>(renderId)),
        module_(nextPlatformModuleId++, 4, window, false) {}
  ~GLRenderSink() override {
    module_.StopRender();
    module_.DeleteIncomingRenderStream(renderId_);
  }
  // Needs to succeed before renderFrame is called, since that uses stream_ without a check.
  bool open() {
    if (module_.Init() != 0) return false;
    stream_ = module_.AddIncomingRenderStream(renderId_, 2, 0.0f, 0.0f, 1.0f, 1.0f);
    if (!stream_) return false;
    module_.StartRender();
    return true;
  }
  void renderFrame(const I420Frame& frame) override { stream_->RenderFrame(renderId_, frame); }

 private:
  const uint32_t renderId_;
  VideoRenderIPhoneImpl module_;
  VideoRenderCallback* stream_ = nullptr;
};

}  // namespace

void usePlatformModules(Environment& environment) {
  // The lambda shares ownership of the list, which keeps the camera objects alive as long as a
  // copy of captureDevices exists.
  auto cameras = std::make_shared<PlatformCameraList>();
  environment.captureDevices = [cameras] { return cameras->devices(); };
  environment.renderer = [](int renderId, void* window) -> std::shared_ptr<VideoRenderSink> {
    if (!window) return nullptr;
    auto sink = std::make_shared<GLRenderSink>(renderId, window);
    // If opening fails the sink is destroyed here, and its destructor takes the stream and module
    // down.
    return sink->open() ? sink : nullptr;
  };
}

}  // namespace mediaengine

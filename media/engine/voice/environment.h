#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/engine/audio_device/audio_device.h"
#include "media/engine/transport/rtp_transport.h"

namespace mediaengine {

class VideoCaptureDevice;
class VideoRenderSink;

// Process-wide settings of the engines, set before the first engine is created.
struct Environment {
  std::string bindAddress = "0.0.0.0";  // tests: 127.0.0.1
  // The sound device of each new voice engine; none: silence in, nothing out.
  std::function<std::unique_ptr<AudioDeviceModule>()> audioDevice;
  // Test seam on every sent RTP packet.
  PacketImpairment impairment;
  // The cameras the video engine offers; none: no camera.
  std::function<std::vector<std::shared_ptr<VideoCaptureDevice>>()> captureDevices;
  // The view behind a window handle of AddRenderer; none (or null): AddRenderer fails.
  std::function<std::shared_ptr<VideoRenderSink>(int renderId, void* window)> renderer;
};

void setEnvironment(Environment environment);
Environment environment();

}  // namespace mediaengine

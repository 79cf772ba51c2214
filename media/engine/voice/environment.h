#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/engine/audio_device/audio_device.h"
#include "media/engine/transport/rtp_transport.h"
#include "platform/base/clock.h"

namespace mediaengine {

class VideoCaptureDevice;
class VideoRenderSink;

// A test seam on received RTP: called once the channel has taken the packet in.
using PacketTap = std::function<void(uint8_t payloadType, uint16_t sequence)>;

// Process-wide settings of the engines, set before the first engine is created.
struct Environment {
  std::string bindAddress = "0.0.0.0";  // tests: 127.0.0.1
  // The sound device of each new voice engine; none: silence in, nothing out.
  std::function<std::unique_ptr<AudioDeviceModule>()> audioDevice;
  // Test seam on every sent RTP packet.
  PacketImpairment impairment;
  // Test seam on every RTP packet a voice channel receives.
  PacketTap received;
  // The clock of the voice engine's 10 ms audio ticks, which also times its packets' arrivals
  // and playout; none: real time (the monotonic clock). A test that steps a VirtualClock here
  // runs a call tick by tick, whatever the machine's load.
  std::shared_ptr<foundation::Clock> audioClock;
  // The cameras the video engine offers; none: no camera.
  std::function<std::vector<std::shared_ptr<VideoCaptureDevice>>()> captureDevices;
  // The view behind a window handle of AddRenderer; none (or null): AddRenderer fails.
  std::function<std::shared_ptr<VideoRenderSink>(int renderId, void* window)> renderer;
};

void setEnvironment(Environment environment);
Environment environment();

}  // namespace mediaengine

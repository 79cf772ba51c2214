#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/engine/audio_device/audio_device.h"
#include "media/engine/transport/rtp_transport.h"

namespace mediaengine {

// Process-wide settings of the engines, set before the first engine is created.
struct Environment {
  std::string bindAddress = "0.0.0.0";  // tests: 127.0.0.1
  // The sound device of each new voice engine; none: silence in, nothing out.
  std::function<std::unique_ptr<AudioDeviceModule>()> audioDevice;
  // Test seam on every sent RTP packet.
  PacketImpairment impairment;
};

void setEnvironment(Environment environment);
Environment environment();

}  // namespace mediaengine

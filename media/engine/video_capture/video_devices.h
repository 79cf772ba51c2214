#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media/engine/interface/engine_types.h"
#include "media/engine/video_coding/video_codec_interface.h"

// The seams between the video engine and cameras and views: a capture device pushes I420
// pictures into a sink; a render sink shows (or records) the pictures of one stream.
namespace mediaengine {

class VideoFrameSink {
 public:
  virtual ~VideoFrameSink() = default;
  virtual void onCapturedFrame(const I420Frame& frame) = 0;
};

class VideoCaptureDevice {
 public:
  virtual ~VideoCaptureDevice() = default;
  virtual std::string name() const = 0;
  virtual std::string uniqueId() const = 0;
  virtual std::vector<CaptureCapability> capabilities() const = 0;
  // Frames go to the sink until stop; the sink outlives the capture.
  virtual int start(const CaptureCapability& capability, VideoFrameSink* sink) = 0;
  virtual int stop() = 0;
  // Shows the camera's own preview inside the window; -1 when the device has none (the
  // engine then draws the captured pictures there through a renderer).
  virtual int setLocalVideoWindow(void* /*window*/) { return -1; }
};

class VideoRenderSink {
 public:
  virtual ~VideoRenderSink() = default;
  virtual void renderFrame(const I420Frame& frame) = 0;
};

}  // namespace mediaengine

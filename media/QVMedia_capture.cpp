// Camera capture and rendering of the media C API.

#include "media/QVMedia_internal.h"

using namespace mediaengine;
using qvmedia::withVideo;

namespace {

// The engine's form of a caller's capture format: I420, no codec, no delay, progressive.
CaptureCapability EngineCaptureCapability(const QVMediaCaptureCapability& capability) {
  CaptureCapability engine;
  engine.width = capability.width;
  engine.height = capability.height;
  engine.maxFPS = capability.maxfps;
  // From here on the values are fixed, because the caller's struct has no fields for them. A
  // request for 640 by 480 at 30 keeps those three numbers and gains I420, no codec, zero delay
  // and progressive.
  engine.rawType = kVideoI420;
  engine.codecType = kVideoCodecUnknown;
  engine.expectedCaptureDelay = 0;
  engine.interlaced = false;
  return engine;
}

}  // namespace

int QVMdeia_num_of_capture_devices() {
  // Count and error share the return value, so a negative answer means failure, not "no cameras".
  return withVideo<ViECapture>(
      __func__, "ViECapture", [](ViECapture& capture) { return capture.NumberOfCaptureDevices(); });
}

int QVMedia_get_capture_device(int index, char* name, int nameLength, char* uniqueId,
                               int uniqueIdLength) {
  return withVideo<ViECapture>(__func__, "ViECapture", [&](ViECapture& capture) {
    // index and both lengths must not be negative: the casts would turn -1 into the largest
    // unsigned value. The lengths tell the engine how much room name and uniqueId have.
    return capture.GetCaptureDevice(static_cast<unsigned>(index), name,
                                    static_cast<unsigned>(nameLength), uniqueId,
                                    static_cast<unsigned>(uniqueIdLength));
  });
}

int QVMedia_num_of_capabilities(const char* uniqueId, int uniqueIdLength) {
  return withVideo<ViECapture>(__func__, "ViECapture", [&](ViECapture& capture) {
    return capture.NumberOfCapabilities(uniqueId, static_cast<unsigned>(uniqueIdLength));
  });
}

int QVMedia_get_capture_capability(const char* uniqueId, int uniqueIdLength, int index,
                                   QVMediaCaptureCapability& capability) {
  return withVideo<ViECapture>(__func__, "ViECapture", [&](ViECapture& capture) {
    CaptureCapability engine;
    const int result = capture.GetCaptureCapability(uniqueId, static_cast<unsigned>(uniqueIdLength),
                                                    static_cast<unsigned>(index), engine);
    // Copied back whatever the result, so capability is overwritten even on failure and is
    // meaningful only when 0 is returned. The engine's raw type, codec and delay are dropped, as
    // callers have no field for them.
    capability.width = engine.width;
    capability.height = engine.height;
    capability.maxfps = engine.maxFPS;
    return result;
  });
}

int QVMedia_allocate_capture_device(const char* uniqueId, int uniqueIdLength, int& captureId) {
  return withVideo<ViECapture>(__func__, "ViECapture", [&](ViECapture& capture) {
    return capture.AllocateCaptureDevice(uniqueId, static_cast<unsigned>(uniqueIdLength),
                                         captureId);
  });
}

int QVMedia_connect_capture_device(int captureId, int channel) {
  return withVideo<ViECapture>(__func__, "ViECapture", [&](ViECapture& capture) {
    return capture.ConnectCaptureDevice(captureId, channel);
  });
}

int QVMedia_start_capture(int captureId, const QVMediaCaptureCapability& capability) {
  return withVideo<ViECapture>(__func__, "ViECapture", [&](ViECapture& capture) {
    // The converted format is a temporary that lives until StartCapture returns.
    return capture.StartCapture(captureId, EngineCaptureCapability(capability));
  });
}

int QVMedia_stop_capture(int captureId) {
  return withVideo<ViECapture>(__func__, "ViECapture", [&](ViECapture& capture) {
    // Stopping gets its own statement because C++ does not fix the order in which arguments are
    // evaluated; with both calls inside firstFailure the release could run first. The release runs
    // even when stopping failed, so captureId should not be used again afterwards.
    const int stopped = capture.StopCapture(captureId);
    return qvmedia::firstFailure(stopped, capture.ReleaseCaptureDevice(captureId));
  });
}

int QVMedia_set_local_video_window(int captureId, void* window) {
  return withVideo<ViECapture>(__func__, "ViECapture", [&](ViECapture& capture) {
    return capture.SetLocalVideoWindow(captureId, window);
  });
}

int QVMedia_getOrientation(const char* uniqueId, int& orientation) {
  return withVideo<ViECapture>(__func__, "ViECapture", [&](ViECapture& capture) {
    // Starts from the caller's value, so an engine that fails without writing leaves it as it was:
    // 90 going in is still 90 coming out.
    int found = orientation;
    const int result = capture.GetOrientation(uniqueId, found);
    orientation = found;
    return result;
  });
}

int QVMedia_set_rotate_captured_frames(int captureId, int rotation) {
  return withVideo<ViECapture>(__func__, "ViECapture", [&](ViECapture& capture) {
    return capture.SetRotateCapturedFrames(captureId, rotation);
  });
}

int QVMedia_add_render(int renderId, void* window, VideoSizeCallback sizeCallback) {
  return withVideo<ViERender>(__func__, "ViERender", [&](ViERender& render) {
    const int result =
        render.AddRenderer(renderId, window, 2, sizeCallback, 0.0f, 0.0f, 1.0f, 1.0f);
    // Runs even when AddRenderer failed. Both results go to firstFailure, with the earlier step in
    // front.
    const int started = render.StartRender(renderId);
    return qvmedia::firstFailure(result, started);
  });
}

int QVMedia_stop_render(int channel, int deviceId) {
  // Traced by hand and not through withVideo, so that both ids appear in the line; deviceId is
  // used for nothing else.
  QVMedia_trace("[QVMEDIA INFO] %s begins...channelid=%d,deviceid=%d", __func__, channel, deviceId);
  if (!qvmedia::videoEngine()) return QVMEDIA_NO_ENGINE;
  auto render = qvmedia::obtainQuietly<ViERender>(qvmedia::videoEngine());
  if (!render) return QVMEDIA_NO_INTERFACE;
  // As with capture, stopping is a separate statement so that it surely precedes the removal,
  // which is attempted even if stopping failed. Both act on channel, the number that was given as
  // renderId when the renderer was added.
  const int stopped = render->StopRender(channel);
  return qvmedia::firstFailure(stopped, render->RemoveRenderer(channel));
}

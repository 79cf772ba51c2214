// Media settings of the call control: codec, NACK and VAD switches, audio processing, statistics,
// camera and views of a running call, and requests to switch a call between voice and video.
// They run on the client's threads.

#include <cstdint>
#include <cstring>
#include <string>

#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// Gives "none" for an unknown codec rather than null, so the result can go straight to a %s in a
// trace.
const char* CallCodecText(int32_t codec) {
  switch (codec) {
    case kCallCodecILBC:
      return "iLBC";
    case kCallCodecG729:
      return "G729";
    case kCallCodecPCMU:
      return "PCMU";
    case kCallCodecPCMA:
      return "PCMA";
    case kCallCodecH264:
      return "H264";
    case kCallCodecSILK8K:
      return "SILK8K";
    case kCallCodecAMR:
      return "AMR";
    case kCallCodecVP8:
      return "VP8";
    case kCallCodecSILK16K:
      return "SILK16K";
    default:
      return "none";
  }
}

// The capture rotation of a client's rotate code: 0 automatic (-1), 1-4 0/90/180/270 degrees,
// anything else 0.
int32_t CameraRotationOfCode(int32_t rotate) {
  switch (rotate) {
    case 0:
      return -1;
    case 1:
      return 0;
    case 2:
      return 90;
    case 3:
      return 180;
    case 4:
      return 270;
    default:
      return 0;
  }
}

constexpr int kCameraTextLength = 256;

}  // namespace

// The switch only finds the flag, so a single store serves all codecs. An unknown codec changes
// nothing, is traced as "none" and still returns 0, so the result does not tell whether a flag was
// set.
int QVCallStateMachine::setCodecEnabled(int32_t codec, bool enabled) {
  std::atomic<bool>* codecSwitch = nullptr;
  switch (codec) {
    case kCallCodecILBC:
      codecSwitch = &m_bCodecILBC;
      break;
    case kCallCodecG729:
      codecSwitch = &m_bCodecG729;
      break;
    case kCallCodecPCMU:
      codecSwitch = &m_bCodecPCMU;
      break;
    case kCallCodecPCMA:
      codecSwitch = &m_bCodecPCMA;
      break;
    case kCallCodecH264:
      codecSwitch = &m_bCodecH264;
      break;
    case kCallCodecSILK8K:
      codecSwitch = &m_bCodecSILK8K;
      break;
    case kCallCodecAMR:
      codecSwitch = &m_bCodecAMR;
      break;
    case kCallCodecVP8:
      codecSwitch = &m_bCodecVP8;
      break;
    case kCallCodecSILK16K:
      codecSwitch = &m_bCodecSILK16K;
      break;
    default:
      break;
  }
  if (codecSwitch) codecSwitch->store(enabled);
  QV_TRACE("setCodecEnabled, mime=%s enabled=%s\r\n", CallCodecText(codec), enabled ? "yes" : "no");
  return 0;
}

// An unknown codec reads as disabled. A new codec needs a case here, in setCodecEnabled and in
// CallCodecText.
bool QVCallStateMachine::getCodecEnabled(int32_t codec) {
  bool enabled = false;
  switch (codec) {
    case kCallCodecILBC:
      enabled = m_bCodecILBC;
      break;
    case kCallCodecG729:
      enabled = m_bCodecG729;
      break;
    case kCallCodecPCMU:
      enabled = m_bCodecPCMU;
      break;
    case kCallCodecPCMA:
      enabled = m_bCodecPCMA;
      break;
    case kCallCodecH264:
      enabled = m_bCodecH264;
      break;
    case kCallCodecSILK8K:
      enabled = m_bCodecSILK8K;
      break;
    case kCallCodecAMR:
      enabled = m_bCodecAMR;
      break;
    case kCallCodecVP8:
      enabled = m_bCodecVP8;
      break;
    case kCallCodecSILK16K:
      enabled = m_bCodecSILK16K;
      break;
    default:
      break;
  }
  QV_TRACE("setCodecEnabled, mime=%s ret=%s\r\n", CallCodecText(codec), enabled ? "yes" : "no");
  return enabled;
}

// The flags are stored one after the other, so a reader on another thread may briefly see the new
// audio value with the old video one.
int QVCallStateMachine::setCodecNack(bool audio, bool video) {
  m_bAUDIO_RTCP_NACK.store(audio);
  m_bVIDEO_RTCP_NACK.store(video);
  QV_TRACE("setCodecNack, m_bAUDIO_RTCP_NACK=%d, m_bVIDEO_RTCP_NACK=%d\r\n", audio ? 1 : 0,
           video ? 1 : 0);
  return 0;
}

// Either pointer may be null. Each flag is read once into a local, so the traced values are the
// ones handed out even if another thread changes the flags meanwhile.
int QVCallStateMachine::getCodecNack(bool* audio, bool* video) {
  const bool audioNack = m_bAUDIO_RTCP_NACK;
  const bool videoNack = m_bVIDEO_RTCP_NACK;
  if (audio) *audio = audioNack;
  if (video) *video = videoNack;
  QV_TRACE("setCodecNack, m_bAUDIO_RTCP_NACK=%d, m_bVIDEO_RTCP_NACK=%d\r\n", audioNack ? 1 : 0,
           videoNack ? 1 : 0);
  return 0;
}

// Stores the setting, then hands it to the media layer and returns that result; if the media layer
// fails, the stored values stay. Types 0, 1 and 2 pick the Agc, Ec and Ns settings; any other
// returns -1 with nothing stored.
int QVCallStateMachine::setAudioConfigEnabled(int32_t type, bool enabled, int32_t mode) {
  QV_TRACE("setAudioConfigEnabled type=%d enabled=%d mode=%d\n", type, enabled ? 1 : 0, mode);
  std::atomic<bool>* flag = nullptr;
  std::atomic<int32_t>* storedMode = nullptr;
  switch (type) {
    case 0:
      flag = &m_bAgcEnabled;
      storedMode = &m_AgcMode;
      break;
    case 1:
      flag = &m_bEcEnabled;
      storedMode = &m_EcMode;
      break;
    case 2:
      flag = &m_bNsEnabled;
      storedMode = &m_NsMode;
      break;
    default:
      return -1;
  }
  flag->store(enabled);
  if (mode != 0) storedMode->store(mode);  // mode 0 keeps the last one
  // Read back instead of taken from the parameters: with mode 0 and a stored mode of 3, the media
  // layer gets 3.
  const bool on = *flag;
  const int32_t applied = *storedMode;
  int result = 0;
  if (type == 0) {
    result = m_MediaLayer.QVML_set_AgcStatus(on, applied);
    QV_TRACE("setAudioConfigEnabled QVML_set_AgcStatus ret=%d enabled=%d mode=%d\n", result,
             on ? 1 : 0, applied);
  } else if (type == 1) {
    result = m_MediaLayer.QVML_set_EcStatus(on, applied);
    QV_TRACE("setAudioConfigEnabled QVML_set_EcStatus ret=%d enabled=%d mode=%d\n", result,
             on ? 1 : 0, applied);
  } else {
    result = m_MediaLayer.QVML_set_NsStatus(on, applied);
    QV_TRACE("setAudioConfigEnabled QVML_set_NsStatus ret=%d enabled=%d mode=%d\n", result,
             on ? 1 : 0, applied);
  }
  return result;
}

// Reports the stored values without asking the media layer. An unknown type returns -1 and leaves
// both outputs alone; either pointer may be null.
int QVCallStateMachine::getAudioConfigEnabled(int32_t type, bool* enabled, int32_t* mode) {
  bool on = false;
  int32_t stored = 0;
  switch (type) {
    case 0:
      on = m_bAgcEnabled;
      stored = m_AgcMode;
      break;
    case 1:
      on = m_bEcEnabled;
      stored = m_EcMode;
      break;
    case 2:
      on = m_bNsEnabled;
      stored = m_NsMode;
      break;
    default:
      return -1;
  }
  if (enabled) *enabled = on;
  if (mode) *mode = stored;
  QV_TRACE("getAudioConfigEnabled, type=%d enabled=%d mode=%d\n", type, on ? 1 : 0, stored);
  return 0;
}

// Only stores the flag; unlike setAudioConfigEnabled it makes no call to the media layer.
void QVCallStateMachine::setAudioVadFlag(bool flag) { m_bVadFlag.store(flag); }

// The starting result kCallNoSession doubles as the sign that the lambda did not run; statistics
// is then left alone. Any other result, a media layer error included, comes back with the fields
// copied, so a caller has to look at the result before the numbers.
int QVCallStateMachine::getCallStatistics(const char* callId, bool isVideo,
                                          MediaStatisticsInfo* statistics) {
  int result = kCallNoSession;
  QVMediaStatistics read;
  WithSession(callId ? callId : "", [&](QVcallsession& session) {
    result = m_MediaLayer.QVML_get_media_statistics(
        isVideo ? session.m_channelidVideo : session.m_channelidAudio, isVideo, read);
  });
  if (result == kCallNoSession || !statistics) return result;
  statistics->fractionLost = read.fractionLost;
  statistics->cumulativeLost = read.cumulativeLost;
  statistics->extendedMax = read.extendedMax;
  statistics->jitterSamples = read.jitterSamples;
  statistics->rttMs = read.rttMs;
  statistics->bytesSent = read.bytesSent;
  statistics->packetsSent = read.packetsSent;
  statistics->bytesReceived = read.bytesReceived;
  statistics->packetsReceived = read.packetsReceived;
  return result;
}

// One media layer call covers the audio and the video channel together. When no session is found
// the outputs stay untouched.
int QVCallStateMachine::getNetworkStatistic(const char* callId, int64_t* duration,
                                            int64_t* sendTotalSim, int64_t* recvTotalSim,
                                            int64_t* sendTotalWifi, int64_t* recvTotalWifi) {
  int result = kCallNoSession;
  int64_t values[5] = {};
  WithSession(callId ? callId : "", [&](QVcallsession& session) {
    result = m_MediaLayer.QVML_get_network_statistic(session.m_channelidAudio,
                                                     session.m_channelidVideo, values[0], values[1],
                                                     values[2], values[3], values[4]);
  });
  if (result == kCallNoSession) return result;
  // Position ties each value to its output: values[1] goes to sendTotalSim and values[4] to
  // recvTotalWifi, so both arrays must keep the same order. Null outputs are skipped one by one,
  // and a caller can ask for just some of them.
  int64_t* outputs[5] = {duration, sendTotalSim, recvTotalSim, sendTotalWifi, recvTotalWifi};
  for (int i = 0; i < 5; ++i) {
    if (outputs[i]) *outputs[i] = values[i];
  }
  return result;
}

// Only posts the request: 0 means that the message was posted, not that the call has switched. An
// unknown call id gives kCallHasNoVideo as well, since hasVideo then stays false.
int QVCallStateMachine::requestSwitchCallMediaType(const char* callId, int32_t video) {
  bool hasVideo = false;
  WithSession(callId ? callId : "",
              [&](QVcallsession& session) { hasVideo = session.HaveVideo(); });
  if (!hasVideo) return kCallHasNoVideo;
  CallMsg message(CallMsg_User_SwitchCallMediaType, 0);
  message.m_CallID = callId;
  message.m_CallType = video;
  PostCallMsg(message);
  return 0;
}

// Makes the same checks as requestSwitchCallMediaType and returns the same codes; the message kind
// alone tells the answer from the request.
int QVCallStateMachine::responseSwitchCallMediaType(const char* callId, int32_t video) {
  bool hasVideo = false;
  WithSession(callId ? callId : "",
              [&](QVcallsession& session) { hasVideo = session.HaveVideo(); });
  if (!hasVideo) return kCallHasNoVideo;
  CallMsg message(CallMsg_User_SwitchCallMediaTypeResponse, 0);
  message.m_CallID = callId;
  message.m_CallType = video;
  PostCallMsg(message);
  return 0;
}

// A null view leaves that side as it is. A null or empty id gives kCallNoSession, but an unknown
// one gives kCallHasNoVideo, just like a call without video, because result starts there. The
// window pointers are kept after the return: selectCamera hands m_pLocalView to the media layer
// again, so the window has to stay valid until it is replaced or no longer used.
int QVCallStateMachine::resetVideoView(const char* callId, void* remoteView, void* localView) {
  if (!callId || !*callId) return kCallNoSession;
  int result = kCallHasNoVideo;
  WithSession(callId, [&](QVcallsession& session) {
    if (!session.HaveVideo()) return;
    if (remoteView) {
      m_pRemoteView.store(remoteView);
      m_MediaLayer.QVML_stop_render(session.m_channelidVideo, -1);
      m_MediaLayer.QVML_add_render(session.m_channelidVideo, remoteView,
                                   &QVCallStateMachine::video_size_cb);
    }
    if (localView) {
      m_pLocalView.store(localView);
      m_MediaLayer.QVML_stop_render(-1, session.m_CaptureDeviceId);
      m_MediaLayer.QVML_set_local_video_window(session.m_CaptureDeviceId, localView);
    }
    result = 0;
  });
  return result;
}

// Takes one of three paths: with no camera running the choice is just stored; an unchanged choice
// without force only updates the rotation; otherwise the camera is restarted and the send codec
// fitted to its format. Each path returns 0, even when no device is found, so 0 does not say that
// the camera runs.
int QVCallStateMachine::selectCamera(int32_t cameraIndex, int32_t capabilityIndex, int32_t fps,
                                     int32_t rotate, bool force) {
  QV_TRACE("selectCamera,cameraIndex= %d ,capabilityIndex=%d,framerate:%d,rotate=%d ,force=%d\n",
           cameraIndex, capabilityIndex, fps, rotate, force ? 1 : 0);
  m_CameraRotation.store(CameraRotationOfCode(rotate));
  // Held throughout: the current call cannot be deleted while its camera changes.
  std::lock_guard guard(m_SessionMutex);
  QVcallsession* session = m_pCurrentSession.load();
  if (!session || session->m_CaptureDeviceId == -1) {
    // No camera running: the next call's media start uses the choice.
    m_CameraIndex.store(cameraIndex);
    m_CapabilityIndex.store(capabilityIndex);
    m_CameraFps.store(fps);
    return 0;
  }
  if (!force && cameraIndex == m_CameraIndex && capabilityIndex == m_CapabilityIndex) {
    m_MediaLayer.QVML_set_rotate_captured_frames(session->m_CaptureDeviceId, m_CameraRotation);
    return 0;
  }
  char name[kCameraTextLength] = {};
  char uniqueId[kCameraTextLength] = {};
  // Looked up before anything is stopped: an index without a device leaves the running camera and
  // the stored indexes as they were.
  if (m_MediaLayer.QVML_get_capture_device(cameraIndex, name, kCameraTextLength, uniqueId,
                                           kCameraTextLength) < 0) {
    QV_TRACE("selectCamera,Can not find video device \n");
    return 0;
  }
  if (session->m_CaptureDeviceId >= 0) {
    m_MediaLayer.QVML_stop_capture(session->m_CaptureDeviceId);
    // Has to be stored before GetCurrentCameraCapability is called below, which goes by the stored
    // indexes; otherwise the new camera would be started with the format of the previous choice.
    m_CameraIndex.store(cameraIndex);
    m_CapabilityIndex.store(capabilityIndex);
    m_CameraFps.store(fps);
    m_MediaLayer.QVML_allocate_capture_device(uniqueId, kCameraTextLength,
                                              session->m_CaptureDeviceId);
    if (CameraInfo* camera = GetCurrentCameraInfo()) {
      // The length is that of the destination, so CameraInfo::uniqueId must not be longer than
      // kCameraTextLength, or the copy would read past the end of the local buffer.
      std::memcpy(camera->uniqueId, uniqueId, sizeof camera->uniqueId);
    }
    // A failed connection is only traced; rotation, capture and send codec are still set up below.
    if (m_MediaLayer.QVML_connect_capture_device(session->m_CaptureDeviceId,
                                                 session->m_channelidVideo) < 0) {
      QV_TRACE("selectCamera,QVML_connect_capture_device,Open Camera:%s Failed!  \n", name);
    }
  }
  // A stored rotation of -1 means that the device's own orientation is used: if it reports 90, 90
  // is passed on. A fixed choice such as 180 is passed on whatever the device reports.
  int orientation = m_CameraRotation;
  m_MediaLayer.QVML_getOrientation(uniqueId, orientation);
  m_MediaLayer.QVML_set_rotate_captured_frames(
      session->m_CaptureDeviceId, m_CameraRotation == -1 ? orientation : m_CameraRotation.load());

  // Without a capture format at the stored index the capture does not start and the send codec
  // keeps its size.
  CameraCapability* capability = GetCurrentCameraCapability();
  if (capability) {
    QV_TRACE(
        "selectCamera,GetCurrentCameraCapability,cameraIndex= %d ,capabilityIndex=%d,"
        "width=%d ,height=%d,maxfps=%d,rotate=%d\n",
        m_CameraIndex.load(), m_CapabilityIndex.load(), capability->width, capability->height,
        capability->maxfps, orientation);
    QVMediaCaptureCapability format;
    format.width = static_cast<uint32_t>(capability->width);
    format.height = static_cast<uint32_t>(capability->height);
    format.maxfps = static_cast<uint32_t>(capability->maxfps);
    m_MediaLayer.QVML_start_capture(session->m_CaptureDeviceId, format);
  }
  // Stands before the return for a missing format, so the local view is attached again in that
  // case too.
  if (void* localView = m_pLocalView.load()) {
    m_MediaLayer.QVML_set_local_video_window(session->m_CaptureDeviceId, localView);
  }
  if (!capability) return 0;

  // The send codec is read, changed and written back, so that plType, codecType and the other
  // fields not set here keep their values.
  mediaengine::VideoCodec codec;
  m_MediaLayer.QVML_get_send_codec_video(session->m_channelidVideo, codec);
  QV_TRACE(
      "selectCamera,get_send_codec_video,plType=%d,codecType=%d,width=%d ,height=%d,"
      "maxfps=%d,startBitrate=%u,minBitrate=%u,maxBitrate=%u\n",
      codec.plType, static_cast<int>(codec.codecType), codec.width, codec.height,
      codec.maxFramerate, codec.startBitrate, codec.minBitrate, codec.maxBitrate);
  codec.width = static_cast<uint16_t>(capability->width);
  codec.height = static_cast<uint16_t>(capability->height);
  // The frame rate is kept in 8 bits, so a maxfps above 255 would wrap.
  codec.maxFramerate = static_cast<uint8_t>(capability->maxfps);
  const int32_t bitRates = m_VideoBitRates;
  // A positive m_VideoBitRates wins; otherwise the start rate is worked out from size and frame
  // rate. The limits follow from it: a start of 400 gives a minimum of 200 and a maximum of 600.
  const uint32_t start =
      bitRates > 0 ? static_cast<uint32_t>(bitRates)
                   : SetVideoCodeStartBitrate(codec.width, codec.height, codec.maxFramerate);
  codec.startBitrate = start;
  codec.minBitrate = start / 2;
  codec.maxBitrate = start * 3 / 2;
  m_MediaLayer.QVML_set_send_codec_video(session->m_channelidVideo, codec);
  return 0;
}

// Switching off stops the capture but leaves m_CaptureDeviceId in the session, so that switching
// on later still finds a device id there and selectCamera restarts the camera instead of just
// storing the choice.
int QVCallStateMachine::setLocalCamera(const char* callId, bool on) {
  QV_TRACE("setLocalCamera,callid=%s,on=%d\n", callId ? callId : "null", on ? 1 : 0);
  int captureId = -1;
  if (!WithSession(callId ? callId : "",
                   [&](QVcallsession& session) { captureId = session.m_CaptureDeviceId; })) {
    return kCallNoSession;
  }
  // Switching on restarts the camera of the current call with the stored choice.
  if (on) return selectCamera(m_CameraIndex, m_CapabilityIndex, m_CameraFps, -1, true);
  return m_MediaLayer.QVML_stop_capture(captureId);
}

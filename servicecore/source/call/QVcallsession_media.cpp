// The call session's media procedures: fixed sequences of media-adapter calls. Unless a step
// says otherwise the adapter's results are not examined (it logs failures itself).

#include <cstdint>
#include <cstring>
#include <string>

#include "media/QVMediaLayer.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// Seconds of packet silence, armed on the audio channel alone; the callback that reports it is
// registered later, in StartTalkingMedia.
constexpr int kCallPacketTimeoutSeconds = 20;
// A refused local port (another program holds it) is replaced by the next one, this many times
// at most; a call that finds none ends rather than announce a port it does not receive on.
constexpr int kCallLocalPortRetries = 1000;
// RTCP mode that StartVideo sets together with NACK, and only when m_VideoNack is on.
constexpr int32_t kCallRtcpNonCompound = 2;
constexpr int32_t kCallEarlyAudioPayload = 0;  // PCMU

QVMediaCaptureCapability CallCaptureFormat(const CameraCapability& capability) {
  QVMediaCaptureCapability format;
  format.width = static_cast<uint32_t>(capability.width);
  format.height = static_cast<uint32_t>(capability.height);
  format.maxfps = static_cast<uint32_t>(capability.maxfps);
  return format;
}

void LogCallVideoCodec(const char* prefix, const mediaengine::VideoCodec& codec) {
  QV_TRACE("%splType=%d,codecType=%d,width=%d ,height=%d,maxfps=%d,startBitrate=%u,minBitrate=%u,"
           "maxBitrate=%u\n",
           prefix, codec.plType, static_cast<int>(codec.codecType), codec.width, codec.height,
           codec.maxFramerate, codec.startBitrate, codec.minBitrate, codec.maxBitrate);
}

}  // namespace

// Creates the audio channel, arms its packet timeout and binds it to a local port. On false,
// SendToMyself(0) has already been called, so the caller only has to stop its own sequence.
// StartTalkingMedia and the early-audio methods work on the channel made here.
bool QVcallsession::SetUpAudioChannel(const char* handler) {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  const int created = media.QVML_audio_create_channel(m_channelidAudio, false);
  if (created < 0) {
    QV_TRACE("<%-64s>%s,QVML_audio_create_channel,audio,ret=%d", m_CallID.c_str(), handler, created);
    SendToMyself(0);
    return false;
  }
  media.QVML_set_packet_timeout_noti(m_channelidAudio, kCallPacketTimeoutSeconds);
  uint16_t port = m_pService->AllocateLocalPort(kCallPortAudio);
  // Both port members are written before each bind attempt, so after success they hold the port
  // that was really bound, not the one first asked for.
  m_AudioPort = m_LocalAudioPort = port;
  int result = media.QVML_set_local_receiver(m_channelidAudio, port, static_cast<uint16_t>(port + 1));
  // The first attempt uses the audio port kind and each retry asks for kCallPortAny. With the
  // limit of 1000 that makes at most 1001 binds, and a result of 0 ends the loop early. The next
  // higher port goes along each time because RTP by convention keeps RTCP there, e.g. 5004 and
  // 5005.
  for (int retry = 0; result != 0 && retry < kCallLocalPortRetries; ++retry) {
    port = m_pService->AllocateLocalPort(kCallPortAny);
    m_AudioPort = m_LocalAudioPort = port;
    result = media.QVML_set_local_receiver(m_channelidAudio, port, static_cast<uint16_t>(port + 1));
  }
  if (result != 0) {
    QV_TRACE("<%-64s>%s,QVML_set_local_receiver,audio,port=%d,ret=%d", m_CallID.c_str(), handler, port, result);
    SendToMyself(0);
    return false;
  }
  return true;
}

// Video counterpart of SetUpAudioChannel with the same failure contract, but no packet timeout is
// armed. The channel comes from the same create call; the true flag marks it as video, and
// QVML_delete_channel must later be given the same flag.
bool QVcallsession::SetUpVideoChannel(const char* handler) {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  const int created = media.QVML_audio_create_channel(m_channelidVideo, true);
  if (created < 0) {
    QV_TRACE("<%-64s>%s,QVML_audio_create_channel,video,ret=%d", m_CallID.c_str(), handler, created);
    SendToMyself(0);
    return false;
  }
  uint16_t port = m_pService->AllocateLocalPort(kCallPortVideo);
  m_VideoPort = m_LocalVideoPort = port;
  int result =
      media.QVML_video_set_local_receiver(m_channelidVideo, port, static_cast<uint16_t>(port + 1));
  for (int retry = 0; result != 0 && retry < kCallLocalPortRetries; ++retry) {
    port = m_pService->AllocateLocalPort(kCallPortAny);
    m_VideoPort = m_LocalVideoPort = port;
    result =
        media.QVML_video_set_local_receiver(m_channelidVideo, port, static_cast<uint16_t>(port + 1));
  }
  if (result != 0) {
    QV_TRACE("<%-64s>%s,QVML_video_set_local_receiver,video,port=%d,ret=%d", m_CallID.c_str(), handler, port, result);
    SendToMyself(0);
    return false;
  }
  return true;
}

// Binds a camera to the video channel, sets its rotation and shows the local preview, without
// starting capture. The video channel must exist already. StartCamera and StartVideo share it;
// logHead and logTail only shape the trace text.
void QVcallsession::AttachCamera(const CameraInfo& camera, const std::string& logHead,
                                 const std::string& logTail) {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  // The length is bounded by the field size, so an id that fills the whole field without a NUL is
  // not read past its end.
  const int idLength = static_cast<int>(strnlen(camera.uniqueId, sizeof camera.uniqueId));
  // Has to come first: the calls below address the camera through m_CaptureDeviceId, which is
  // filled in here.
  media.QVML_allocate_capture_device(camera.uniqueId, idLength, m_CaptureDeviceId);
  media.QVML_connect_capture_device(m_CaptureDeviceId, m_channelidVideo);
  // A configured rotation wins over the camera's own orientation, and -1 means none is configured.
  // With 90 configured, 90 is applied whatever the camera reports; with -1, a reported 270 is
  // applied.
  const int32_t rotation = m_pService->m_CameraRotation.load();
  int orientation = rotation;
  media.QVML_getOrientation(camera.uniqueId, orientation);
  media.QVML_set_rotate_captured_frames(m_CaptureDeviceId, rotation != -1 ? rotation : orientation);
  // The view pointer is loaded once, so the test and the call see the same value even if another
  // thread changes it. Without a view the camera stays connected and only the preview is left out.
  if (void* localView = m_pService->m_pLocalView.load()) {
    const int result = media.QVML_set_local_video_window(m_CaptureDeviceId, localView);
    QV_TRACE("%sQVML_set_local_video_window,%sret=%d,deviceid=%d,m_localView=%d", logHead.c_str(),
             logTail.c_str(), result, m_CaptureDeviceId,
             static_cast<int>(reinterpret_cast<uintptr_t>(localView)));
  }
}

// Starts the camera ahead of the talking phase. Having no camera is not an error, and a camera
// without a current capability is attached but not started. StartVideo attaches it again later,
// which is why it can be told to stop the running capture first.
void QVcallsession::StartCamera(const char* handler) {
  CameraInfo* camera = m_pService->GetCurrentCameraInfo();
  if (!camera) return;
  QV_TRACE("%s,cameraInfo,m_channelidVideo=%d,index=%d,id=%s", handler, m_channelidVideo,
           camera->index, camera->uniqueId);
  AttachCamera(*camera, std::string(handler) + ",", "");
  if (CameraCapability* capability = m_pService->GetCurrentCameraCapability()) {
    m_pService->GetMediaLayer()->QVML_start_capture(m_CaptureDeviceId, CallCaptureFormat(*capability));
  }
}

// Fits a codec to the current camera's size, frame rate and bitrate. The codec is changed in
// place: StartVideo passes the entry it got from FindVideoCodecEntry, so the new values remain in
// that entry. Without a capability it stays as it was. The frame rate is narrowed to 8 bits and so
// must not exceed 255.
void QVcallsession::PrepareVideoCodec(mediaengine::VideoCodec& codec, const char* variant) {
  CameraCapability* capability = m_pService->GetCurrentCameraCapability();
  if (!capability) return;
  codec.width = static_cast<uint16_t>(capability->width);
  codec.height = static_cast<uint16_t>(capability->height);
  codec.maxFramerate = static_cast<uint8_t>(capability->maxfps);
  const int32_t bitRates = m_pService->m_VideoBitRates.load();
  // A positive setting is used as the start bitrate; zero or less lets the service choose one from
  // size and frame rate. Either way the minimum is half and the maximum one and a half times the
  // start: 500 gives 250 and 750. Integer division rounds down, so 301 gives 150 and 451.
  if (bitRates > 0) {
    codec.startBitrate = static_cast<unsigned>(bitRates);
    codec.minBitrate = static_cast<unsigned>(bitRates / 2);
    codec.maxBitrate = static_cast<unsigned>(bitRates * 3 / 2);
  } else {
    const uint32_t start =
        m_pService->SetVideoCodeStartBitrate(codec.width, codec.height, codec.maxFramerate);
    codec.startBitrate = start;
    codec.minBitrate = start / 2;
    codec.maxBitrate = start * 3 / 2;
  }
  std::string prefix = "HandleEnterVoipTalking,";
  if (variant) prefix += std::string(variant) + ",";
  LogCallVideoCodec((prefix + "set,").c_str(), codec);
}

// Configures and starts video in both directions. A null variant means the normal entry into
// talking; a named one is a switch to video, and the name affects only the traces. An unknown
// payload calls SendToMyself(0) and returns false before any adapter call. A missing camera does
// not stop the method: sending and receiving are still set up, with the codec entry unadjusted.
bool QVcallsession::StartVideo(const char* variant, bool restartCapture) {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  mediaengine::VideoCodec* codec = m_pService->FindVideoCodecEntry(static_cast<int32_t>(m_VideoCodecPayload));
  if (!codec) {
    if (variant) {
      QV_TRACE("<%-64s>HandleEnterVoipTalking,%s,videoCodec == NULL", m_CallID.c_str(), variant);
    } else {
      QV_TRACE("<%-64s>HandleEnterVoipTalking,videoCodec == NULL,codectype=%d", m_CallID.c_str(),
               static_cast<int>(m_VideoCodecPayload));
    }
    SendToMyself(0);
    return false;
  }
  const std::string prefix =
      std::string("HandleEnterVoipTalking,") + (variant ? std::string(variant) + "," : "");
  LogCallVideoCodec(prefix.c_str(), *codec);
  if (CameraInfo* camera = m_pService->GetCurrentCameraInfo()) {
    // Must precede AttachCamera, which allocates a device again and can overwrite
    // m_CaptureDeviceId; the id of the running capture would then be lost.
    if (restartCapture) media.QVML_stop_capture(m_CaptureDeviceId);
    AttachCamera(*camera, "", variant ? std::string(variant) + "," : "");
    if (CameraCapability* capability = m_pService->GetCurrentCameraCapability()) {
      // Adjusts the codec before it is handed to the send and receive calls below, so that both
      // get the camera's size and bitrates.
      PrepareVideoCodec(*codec, variant);
      media.QVML_start_capture(m_CaptureDeviceId, CallCaptureFormat(*capability));
    }
  }
  // Without a remote view no renderer is added, yet receiving still starts.
  if (void* remoteView = m_pService->m_pRemoteView.load()) {
    media.QVML_add_render(m_channelidVideo, remoteView, &QVCallStateMachine::video_size_cb);
  }
  const int sent = media.QVML_set_send_codec_video(m_channelidVideo, *codec);
  const bool answerVariant = variant && std::strcmp(variant, "CallMsg_ProtoBuf_200OK") == 0;
  QV_TRACE("QVML_set_send_codec_video,%sm_channelidVideo=%d,ret=%d",
           answerVariant ? "CallMsg_ProtoBuf_200OK," : "", m_channelidVideo, sent);
  media.QVML_set_receive_codec_video(m_channelidVideo, *codec);
  media.QVML_video_set_send_destination(m_channelidVideo, m_RemoteVideoIP.c_str(), m_RemoteVideoPort,
                                        static_cast<uint16_t>(m_RemoteVideoPort + 1));
  media.QVML_video_start_receive(m_channelidVideo);
  media.QVML_video_start_send(m_channelidVideo);
  if (m_VideoNack) {
    media.QVML_set_NACK_status_video(m_channelidVideo, true);
    media.QVML_set_RTCP_status_video(m_channelidVideo, kCallRtcpNonCompound);
  }
  return true;
}

// Moves the call into its talking state: callbacks, codecs and destination first, then video, and
// audio streams last. It returns false only after SendToMyself(0) has been called, and in that
// case the audio streams have not been started here.
bool QVcallsession::StartTalkingMedia() {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  const mediaengine::CodecInst* audio =
      m_pService->FindAudioCodec(static_cast<int32_t>(m_AudioCodecPayload));
  if (!audio) {
    QV_TRACE("<%-64s>HandleEnterVoipTalking,audioCodec == NULL", m_CallID.c_str());
    SendToMyself(0);
    return false;
  }
  QV_TRACE("<%-64s>HandleEnterVoipTalking,audioCodec,pltype=%d,plname=%s,plfreq=%d",
           m_CallID.c_str(), audio->pltype, audio->plname, audio->plfreq);
  media.QVML_set_dtmf_cb(m_channelidAudio, &QVCallStateMachine::dtmf_received_cb);
  media.QVML_set_media_packet_timeout_cb(m_channelidAudio, &QVCallStateMachine::media_packet_timeout_cb);
  media.QVML_set_network_type(m_channelidAudio, m_channelidVideo, m_pService->m_bWifi);
  media.QVML_set_send_codec_audio(m_channelidAudio, *audio);
  media.QVML_set_receive_playloadType_audio(m_channelidAudio, *audio);
  media.QVML_audio_set_send_destination(m_channelidAudio, m_RemoteAudioPort, m_RemoteAudioIP.c_str(),
                                        -1, static_cast<uint16_t>(m_RemoteAudioPort + 1));
  media.QVML_set_VAD_status(m_channelidAudio, m_pService->m_bVadFlag.load());
  // In an SDP answer port 0 rejects a media stream, and payload 0 is treated the same way here.
  // Only the caller checks, since it is the side that receives the answer. This must run before
  // StartVideo, so that a refused video leaves an audio call instead of being started.
  if (m_bCaller && HaveVideo() && (m_VideoCodecPayload == 0 || m_RemoteVideoPort == 0)) {
    DropRefusedVideo();
  }
  if (HaveVideo() && !StartVideo(nullptr, true)) return false;
  media.QVML_audio_start_receive(m_channelidAudio);
  media.QVML_audio_start_send(m_channelidAudio);
  media.QVML_audio_start_playout(m_channelidAudio);
  return true;
}

// The result can be ignored because a failing StartVideo has already called SendToMyself(0).
// Passing false means no earlier capture is stopped first.
void QVcallsession::StartSwitchVideo(const char* variant) { StartVideo(variant, false); }

// Takes video out of the call while audio goes on. An id of -1 means there is nothing to release,
// hence the guards. Capture stops before the channel it feeds is deleted, and the ids and
// m_HaveVideo are reset so that later steps no longer treat the call as a video call.
void QVcallsession::DropRefusedVideo() {
  QV_TRACE("<%-64s>HandleEnterVoipTalking,video refused by the answer,codectype=%d,port=%d",
           m_CallID.c_str(), static_cast<int>(m_VideoCodecPayload), static_cast<int>(m_RemoteVideoPort));
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  if (m_CaptureDeviceId >= 0) media.QVML_stop_capture(m_CaptureDeviceId);
  if (m_channelidVideo >= 0) media.QVML_delete_channel(m_channelidVideo, true);
  m_channelidVideo = -1;
  m_CaptureDeviceId = -1;
  m_HaveVideo = false;
}

// Stops the streams, rendering and capture but keeps the channel; deleting it is left to
// ReleaseMedia or DeleteChannels.
void QVcallsession::StopVideo() {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  media.QVML_video_stop_receive(m_channelidVideo);
  media.QVML_video_stop_send(m_channelidVideo);
  media.QVML_stop_render(m_channelidVideo, m_CaptureDeviceId);
  // Mirrors StartVideo, which starts capture only when both a camera and a capability are present.
  if (m_pService->GetCurrentCameraInfo() && m_pService->GetCurrentCameraCapability()) {
    media.QVML_stop_capture(m_CaptureDeviceId);
  }
}

void QVcallsession::StopTalkingMedia() {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  if (HaveVideo()) StopVideo();
  media.QVML_audio_stop_playout(m_channelidAudio);
  media.QVML_audio_stop_send(m_channelidAudio);
  media.QVML_audio_stop_receive(m_channelidAudio);
  // Reset only after StopVideo, which still needs the id to stop rendering and capture.
  m_CaptureDeviceId = -1;
}

// Deletes the channels, and for a video call also stops capture and resets both video ids. Capture
// is stopped first because it feeds the video channel.
void QVcallsession::ReleaseMedia() {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  media.QVML_delete_channel(m_channelidAudio, false);
  if (HaveVideo()) {
    media.QVML_stop_capture(m_CaptureDeviceId);
    media.QVML_delete_channel(m_channelidVideo, true);
    m_channelidVideo = -1;
    m_CaptureDeviceId = -1;
  }
}

// Narrower than ReleaseMedia: it neither stops capture nor resets an id.
void QVcallsession::DeleteChannels() {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  media.QVML_delete_channel(m_channelidAudio, false);
  if (HaveVideo()) media.QVML_delete_channel(m_channelidVideo, true);
}

// Plays audio before the call is answered, using the fixed PCMU payload instead of
// m_AudioCodecPayload. The remote audio address and port must be set beforehand. If PCMU is not
// found, the channel keeps the codec it has.
void QVcallsession::StartEarlyAudio() {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  if (const mediaengine::CodecInst* pcmu = m_pService->FindAudioCodec(kCallEarlyAudioPayload)) {
    media.QVML_set_send_codec_audio(m_channelidAudio, *pcmu);
    media.QVML_set_receive_playloadType_audio(m_channelidAudio, *pcmu);
  }
  media.QVML_audio_set_send_destination(m_channelidAudio, m_RemoteAudioPort, m_RemoteAudioIP.c_str(),
                                        -1, static_cast<uint16_t>(m_RemoteAudioPort + 1));
  media.QVML_set_VAD_status(m_channelidAudio, m_pService->m_bVadFlag.load());
  media.QVML_audio_start_send(m_channelidAudio);
  media.QVML_audio_start_receive(m_channelidAudio);
  media.QVML_audio_start_playout(m_channelidAudio);
}

// Early audio driven by a ringing message. With a body, the remote SDP is taken first, because the
// codec lookup and the destination below depend on it. Without one, the streams start with
// whatever the channel was configured with before.
void QVcallsession::StartEarlyAudioFrom180(const CallMsg& message) {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  if (message.m_pData) {
    TakeRemoteSdp(message);
    if (const mediaengine::CodecInst* audio =
            m_pService->FindAudioCodec(static_cast<int32_t>(m_AudioCodecPayload))) {
      media.QVML_set_send_codec_audio(m_channelidAudio, *audio);
      media.QVML_set_receive_playloadType_audio(m_channelidAudio, *audio);
    }
    media.QVML_audio_set_send_destination(m_channelidAudio, m_RemoteAudioPort,
                                          m_RemoteAudioIP.c_str(), -1,
                                          static_cast<uint16_t>(m_RemoteAudioPort + 1));
    media.QVML_set_VAD_status(m_channelidAudio, m_pService->m_bVadFlag.load());
  }
  media.QVML_audio_start_send(m_channelidAudio);
  media.QVML_audio_start_receive(m_channelidAudio);
  media.QVML_audio_start_playout(m_channelidAudio);
}

// Stops the streams but keeps the channel and its port, so StartTalkingMedia can configure and
// start the same channel afterwards.
void QVcallsession::StopEarlyAudio() {
  QVMediaLayer& media = *m_pService->GetMediaLayer();
  media.QVML_audio_stop_playout(m_channelidAudio);
  media.QVML_audio_stop_receive(m_channelidAudio);
  media.QVML_audio_stop_send(m_channelidAudio);
}

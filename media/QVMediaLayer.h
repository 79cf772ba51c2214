/*
 * Offers the media C API to call control as members of one object. The numbers that link the calls
 * come out of the create and allocate members, and the caller has to keep them and pass them to
 * the later ones, since the object remembers none. With no fields and no virtual methods it costs
 * nothing to copy, and destroying it stops no engine, channel or capture. The init members come
 * before everything that needs their engine, and the uninit members end its use.
 */
#pragma once

#include <cstdint>

#include "media/QVMedia.h"

// The call control's handle on the media C API: every QVML_x calls QVMedia_x with the same
// arguments and answers its result, except where noted. The object holds nothing; the call state
// machine keeps one and its sessions reach it through the machine.
class QVMediaLayer {
 public:
  // Check the result before going on: -25 means that no engine implementation is registered, and
  // operations that need the voice engine then answer -998.
  int QVML_init_audio();
  int QVML_uninit_audio();
  int QVML_init_video();
  int QVML_uninit_video();
  int QVML_set_trace(const char* path, QVMediaTraceCallback callback);
  int QVML_un_trace();
  // channel is an output here. It is a plain int reference, so pass the variable that will hold
  // the number for the life of the channel.
  int QVML_audio_create_channel(int& channel, bool isVideo);
  int QVML_delete_channel(int& channel, bool isVideo);
  int QVML_set_local_receiver(int channel, int rtpPort, int rtcpPort);
  int QVML_audio_set_send_destination(int channel, int rtpPort, const char* address, int sourcePort,
                                      int rtcpPort);
  int QVML_audio_start_receive(int channel);
  int QVML_audio_stop_receive(int channel);
  int QVML_audio_start_send(int channel);
  int QVML_audio_stop_send(int channel);
  int QVML_audio_start_playout(int channel);
  int QVML_audio_stop_playout(int channel);
  int QVML_video_set_local_receiver(int channel, int rtpPort, int rtcpPort);
  int QVML_video_set_send_destination(int channel, const char* address, int rtpPort, int rtcpPort);
  int QVML_video_start_receive(int channel);
  int QVML_video_stop_receive(int channel);
  int QVML_video_start_send(int channel);
  int QVML_video_stop_send(int channel);
  int QVML_sendUDPPacket(int channel, const void* data, unsigned int length, int& transmittedBytes,
                         bool useRtcpSocket, int port, const char* address);
  int QVML_num_of_supported_codecs_audio();
  // codecs must point to at least as many records as QVML_num_of_supported_codecs_audio answered.
  int QVML_get_supported_codecs_audio(mediaengine::CodecInst* codecs);
  int QVML_set_send_codec_audio(int channel, const mediaengine::CodecInst& codec);
  int QVML_set_receive_playloadType_audio(int channel, const mediaengine::CodecInst& codec);
  int QVML_num_of_supported_codecs_video();
  int QVML_get_supported_codecs_video(mediaengine::VideoCodec* codecs);
  int QVML_set_send_codec_video(int channel, const mediaengine::VideoCodec& codec);
  int QVML_get_send_codec_video(int channel, mediaengine::VideoCodec& codec);
  int QVML_set_receive_codec_video(int channel, const mediaengine::VideoCodec& codec);
  int QVML_num_of_capture_devices();
  int QVML_get_capture_device(int index, char* name, int nameLength, char* uniqueId,
                              int uniqueIdLength);
  int QVML_num_of_capabilities(const char* uniqueId, int uniqueIdLength);
  int QVML_get_capture_capability(const char* uniqueId, int uniqueIdLength, int index,
                                  QVMediaCaptureCapability& capability);
  // First step of a camera's life: allocate gives captureId, connect ties it to a video channel,
  // start runs it with a format, and stop both halts and releases it.
  int QVML_allocate_capture_device(const char* uniqueId, int uniqueIdLength, int& captureId);
  int QVML_connect_capture_device(int captureId, int channel);
  int QVML_start_capture(int captureId, const QVMediaCaptureCapability& capability);
  int QVML_stop_capture(int captureId);
  int QVML_set_local_video_window(int captureId, void* window);
  int QVML_getOrientation(const char* uniqueId, int& orientation);
  int QVML_set_rotate_captured_frames(int captureId, int rotation);
  int QVML_add_render(int renderId, void* window, mediaengine::VideoSizeCallback sizeCallback);
  // channel alone selects the renderer to stop and remove; deviceId only appears in the trace
  // line.
  int QVML_stop_render(int channel, int deviceId);
  int QVML_set_loudspeaker_status(bool enable);
  int QVML_get_loudpeaker_status(bool& enabled);
  int QVML_set_mute_status(bool enable);
  // The return value is a status, not the mute state: with the microphone muted a successful call
  // returns 0 and sets enabled to true. Read enabled only after a 0. The loudspeaker getter works
  // the same way.
  int QVML_get_mute_status(bool& enabled);
  int QVML_set_AgcStatus(bool enable, int mode);
  int QVML_set_EcStatus(bool enable, int mode);
  // mode has no effect, since the suppression level is fixed further down; enable is honoured.
  int QVML_set_NsStatus(bool enable, int mode);
  int QVML_get_media_statistics(int channel, bool isVideo, QVMediaStatistics& statistics);
  int QVML_get_network_statistic(int audioChannel, int videoChannel, int64_t& duration,
                                 int64_t& sendMobile, int64_t& receiveMobile, int64_t& sendWifi,
                                 int64_t& receiveWifi);
  int QVML_send_dtmf(int channel, char character);
  int QVML_set_dtmf_cb(int channel, mediaengine::DtmfCallback callback);
  int QVML_set_media_packet_timeout_cb(int channel, mediaengine::MediaTimeoutCallback callback);
  // Sets the waiting time only. The function to be called is registered separately through
  // QVML_set_media_packet_timeout_cb.
  int QVML_set_packet_timeout_noti(int channel, int timeoutSeconds);
  int QVML_set_video_conf_cb(int channel, mediaengine::VideoConferenceCallback callback);
  int QVML_setVideoConferenceFlag(int channel, const char* clientId, const char* memberId,
                                  const char* conferenceId, const char* conferencePassword,
                                  int port, const char* serverAddress);
  int QVML_set_NACK_status_video(int channel, bool enable);
  int QVML_set_RTCP_status_video(int channel, int mode);
  // Voice activity detection stays off (mode 3); flag true switches discontinuous transmission off.
  int QVML_set_VAD_status(int channel, bool flag);
  // "wifi" or a mobile network for both channels (a negative video channel is skipped).
  int QVML_set_network_type(int audioChannel, int videoChannel, bool wifi);
  // The one member that answers a bool, so it has no way to report an error; a missing voice
  // engine reads as true.
  bool QVML_get_recording_status();
};

#pragma once

#include <cstdint>

#include "media/engine/interface/engine_types.h"

// The media C API: the one road from call control to the voice and video engines of the process.
// Each operation turns one request into one or two engine calls.
//
// Results: 0 success; QVMEDIA_NO_ENGINE (-998) when the engine the operation needs does not
// exist; QVMEDIA_NO_INTERFACE (-99) when an engine sub-interface is unavailable; QVMEDIA_BAD_DTMF
// (-100) for a character that is no DTMF key; otherwise the engine's own result. The operations
// that answer 0 "whatever the engine did" are marked below.
//
// Threads: the call state machine's event thread and the client's threads call in. The engine
// handles are created when the machine starts and deleted when it goes; no other call may run
// at those moments. The trace may be switched on and off from any thread.

constexpr int QVMEDIA_NO_INTERFACE = -99;
constexpr int QVMEDIA_BAD_DTMF = -100;
constexpr int QVMEDIA_NO_ENGINE = -998;
// The answer of the two engine initialisations while no engine implementation is registered
// (mediaengine::setEngineFactory): the voice and video engine is not built into this program yet.
constexpr int QVMEDIA_ENGINE_NOT_BUILT = -25;

// A capture format as callers pass it.
struct QVMediaCaptureCapability {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t maxfps = 0;
};

// Statistics of one channel: what the peer reported of our stream, then our RTP counters.
struct QVMediaStatistics {
  uint32_t fractionLost = 0;
  uint32_t cumulativeLost = 0;
  uint32_t extendedMax = 0;
  uint32_t jitterSamples = 0;
  int32_t rttMs = 0;
  uint32_t bytesSent = 0;
  uint32_t packetsSent = 0;
  uint32_t bytesReceived = 0;
  uint32_t packetsReceived = 0;
};

// Receives every media trace line (level 0, no line feed).
using QVMediaTraceCallback = void (*)(int level, const char* line);

// Engines and trace.
int QVMedia_init_audio();
int QVMedia_uninit_audio();
int QVMedia_init_video();
int QVMedia_uninit_video();
// path: the trace file (copied; null keeps the last one, first "./mediaConsole.log");
// callback: null keeps the last one. A file that cannot be opened is not reported.
int QVMedia_set_trace(const char* path, QVMediaTraceCallback callback);
int QVMedia_un_trace();
void QVMedia_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Channels and transport.
int QVMedia_audio_create_channel(int& channel, bool isVideo);
int QVMedia_delete_channel(int& channel, bool isVideo);
int QVMedia_set_local_receiver(int channel, int rtpPort, int rtcpPort);
int QVMedia_audio_set_send_destination(int channel, int rtpPort, const char* address,
                                       int sourcePort, int rtcpPort);
int QVMedia_audio_start_receive(int channel);  // 0 whatever the engine did
int QVMedia_audio_stop_receive(int channel);   // 0 whatever the engine did
int QVMedia_audio_start_send(int channel);     // 0 whatever the engine did
int QVMedia_audio_stop_send(int channel);      // 0 whatever the engine did
int QVMedia_audio_start_playout(int channel);  // 0 whatever the engine did
int QVMedia_audio_stop_playout(int channel);   // 0 whatever the engine did
int QVMedia_video_set_local_receiver(int channel, int rtpPort, int rtcpPort);
int QVMedia_video_set_send_destination(int channel, const char* address, int rtpPort, int rtcpPort);
int QVMedia_video_start_receive(int channel);
int QVMedia_video_stop_receive(int channel);
int QVMedia_video_start_send(int channel);
int QVMedia_video_stop_send(int channel);
// 0 whatever the engine did.
int QVMedia_sendUDPPacket(int channel, const void* data, unsigned int length, int& transmittedBytes,
                          bool useRtcpSocket, int port, const char* address);

// Codecs. The get_supported calls fill as many records as the matching count says.
int QVMedia_num_of_supported_codecs_audio();
int QVMedia_get_supported_codecs_audio(mediaengine::CodecInst* codecs);
int QVMedia_set_send_codec_audio(int channel, const mediaengine::CodecInst& codec);
int QVMedia_set_receive_playloadType_audio(int channel, const mediaengine::CodecInst& codec);
int QVMedia_set_VAD_status(int channel, int mode, bool dtx);
int QVMedia_num_of_supported_codecs_video();
int QVMedia_get_supported_codecs_video(mediaengine::VideoCodec* codecs);
int QVMedia_set_send_codec_video(int channel, const mediaengine::VideoCodec& codec);
int QVMedia_get_send_codec_video(int channel, mediaengine::VideoCodec& codec);
int QVMedia_set_receive_codec_video(int channel, const mediaengine::VideoCodec& codec);

// Camera capture.
int QVMdeia_num_of_capture_devices();
int QVMedia_get_capture_device(int index, char* name, int nameLength, char* uniqueId,
                               int uniqueIdLength);
int QVMedia_num_of_capabilities(const char* uniqueId, int uniqueIdLength);
int QVMedia_get_capture_capability(const char* uniqueId, int uniqueIdLength, int index,
                                   QVMediaCaptureCapability& capability);
int QVMedia_allocate_capture_device(const char* uniqueId, int uniqueIdLength, int& captureId);
int QVMedia_connect_capture_device(int captureId, int channel);
int QVMedia_start_capture(int captureId, const QVMediaCaptureCapability& capability);
int QVMedia_stop_capture(int captureId);  // 0 whatever the engine did
int QVMedia_set_local_video_window(int captureId, void* window);
int QVMedia_getOrientation(const char* uniqueId, int& orientation);
int QVMedia_set_rotate_captured_frames(int captureId, int rotation);

// Rendering. renderId: a video channel or a capture device id.
int QVMedia_add_render(int renderId, void* window, mediaengine::VideoSizeCallback sizeCallback);
int QVMedia_stop_render(int channel, int deviceId);  // 0 whatever the engine did

// Audio device and processing.
int QVMedia_set_loudspeaker_status(bool enable);
int QVMedia_get_loudpeaker_status(bool& enabled);
int QVMedia_set_mute_status(bool enable);
int QVMedia_get_mute_status(bool& enabled);
int QVMedia_set_AgcStatus(bool enable, int mode);
int QVMedia_set_EcStatus(bool enable, int mode);
int QVMedia_set_NsStatus(bool enable, int mode);  // always very high suppression (6)
int QVMedia_get_recording_status();               // 1 or 0; 1 without a voice engine

// Statistics.
int QVMedia_get_media_statistics(int channel, bool isVideo, QVMediaStatistics& statistics);
int QVMedia_get_network_statistic(int audioChannel, int videoChannel, int64_t& duration,
                                  int64_t& sendMobile, int64_t& receiveMobile, int64_t& sendWifi,
                                  int64_t& receiveWifi);

// DTMF, engine callbacks, network kind, video conference, video RTP.
int QVMedia_send_dtmf(int channel, char character);
int QVMedia_set_dtmf_cb(int channel, mediaengine::DtmfCallback callback);
int QVMedia_set_media_packet_timeout_cb(int channel, mediaengine::MediaTimeoutCallback callback);
int QVMedia_set_packet_timeout_noti(int channel, int timeoutSeconds);
// network: "wifi" for Wi-Fi, any other text a mobile network; null or "noNetwork" -99.
int QVMedia_set_network_type(int audioChannel, int videoChannel, const char* network);
int QVMedia_set_video_conf_cb(int channel, mediaengine::VideoConferenceCallback callback);
int QVMedia_setVideoConferenceFlag(int channel, const char* clientId, const char* memberId,
                                   const char* conferenceId, const char* conferencePassword,
                                   int port, const char* serverAddress);
int QVMedia_set_NACK_status_video(int channel, bool enable);
int QVMedia_set_RTCP_status_video(int channel, int mode);

/*
 * Forwards each QVML_ member to a QVMedia_ free function and hands the answer straight back, so
 * control runs from call control through this layer into the C API and on to an engine. No state
 * is kept here: the engines and the trace belong to the process, and two QVMediaLayer objects work
 * on the same ones. Nothing is checked, locked or logged on the way, so argument rules and error
 * codes are those of the C API. Three members do more than forward, the ones for VAD status,
 * network type and recording status, and they adapt arguments or result to call control's types.
 */
#include "media/QVMediaLayer.h"

// Creates the voice engine that the audio operations look up later. It takes no arguments and
// leaves nothing in this object, so the returned code is the only sign of whether those operations
// have an engine to work on.
int QVMediaLayer::QVML_init_audio() { return QVMedia_init_audio(); }
int QVMediaLayer::QVML_uninit_audio() { return QVMedia_uninit_audio(); }
int QVMediaLayer::QVML_init_video() { return QVMedia_init_video(); }
int QVMediaLayer::QVML_uninit_video() { return QVMedia_uninit_video(); }
// The path and callback set here replace those of the whole process, also for callers that go to
// the C API directly. Both pointers go on untouched, so null keeps its "leave as it was" meaning.
int QVMediaLayer::QVML_set_trace(const char* path, QVMediaTraceCallback callback) {
  return QVMedia_set_trace(path, callback);
}
int QVMediaLayer::QVML_un_trace() { return QVMedia_un_trace(); }
int QVMediaLayer::QVML_audio_create_channel(int& channel, bool isVideo) {
  return QVMedia_audio_create_channel(channel, isVideo);
}
// The number in channel does not tell which kind of channel it is, so isVideo has to be the value
// that was given when the channel was created.
int QVMediaLayer::QVML_delete_channel(int& channel, bool isVideo) {
  return QVMedia_delete_channel(channel, isVideo);
}
int QVMediaLayer::QVML_set_local_receiver(int channel, int rtpPort, int rtcpPort) {
  return QVMedia_set_local_receiver(channel, rtpPort, rtcpPort);
}
// The port comes before the address here, while the video counterpart takes the address first and
// has no sourcePort. The three ports are plain ints, so a swapped pair compiles without complaint;
// keep the order rtpPort, address, sourcePort, rtcpPort.
int QVMediaLayer::QVML_audio_set_send_destination(int channel, int rtpPort, const char* address,
                                                  int sourcePort, int rtcpPort) {
  return QVMedia_audio_set_send_destination(channel, rtpPort, address, sourcePort, rtcpPort);
}
int QVMediaLayer::QVML_audio_start_receive(int channel) {
  return QVMedia_audio_start_receive(channel);
}
int QVMediaLayer::QVML_audio_stop_receive(int channel) {
  return QVMedia_audio_stop_receive(channel);
}
int QVMediaLayer::QVML_audio_start_send(int channel) { return QVMedia_audio_start_send(channel); }
int QVMediaLayer::QVML_audio_stop_send(int channel) { return QVMedia_audio_stop_send(channel); }
int QVMediaLayer::QVML_audio_start_playout(int channel) {
  return QVMedia_audio_start_playout(channel);
}
int QVMediaLayer::QVML_audio_stop_playout(int channel) {
  return QVMedia_audio_stop_playout(channel);
}
int QVMediaLayer::QVML_video_set_local_receiver(int channel, int rtpPort, int rtcpPort) {
  return QVMedia_video_set_local_receiver(channel, rtpPort, rtcpPort);
}
int QVMediaLayer::QVML_video_set_send_destination(int channel, const char* address, int rtpPort,
                                                  int rtcpPort) {
  return QVMedia_video_set_send_destination(channel, address, rtpPort, rtcpPort);
}
int QVMediaLayer::QVML_video_start_receive(int channel) {
  return QVMedia_video_start_receive(channel);
}
int QVMediaLayer::QVML_video_stop_receive(int channel) {
  return QVMedia_video_stop_receive(channel);
}
int QVMediaLayer::QVML_video_start_send(int channel) { return QVMedia_video_start_send(channel); }
int QVMediaLayer::QVML_video_stop_send(int channel) { return QVMedia_video_stop_send(channel); }
// Neither data nor address is copied in this layer, so both must stay valid until the call
// returns. length describes data, and transmittedBytes is the caller's own variable, passed on by
// reference.
int QVMediaLayer::QVML_sendUDPPacket(int channel, const void* data, unsigned int length,
                                     int& transmittedBytes, bool useRtcpSocket, int port,
                                     const char* address) {
  return QVMedia_sendUDPPacket(channel, data, length, transmittedBytes, useRtcpSocket, port,
                               address);
}
int QVMediaLayer::QVML_num_of_supported_codecs_audio() {
  return QVMedia_num_of_supported_codecs_audio();
}
// No array size travels with the pointer, so nothing below can notice a short buffer. Ask for the
// count first and provide that many records: a count of 12 needs room for 12 CodecInst. A negative
// count is an error code and must not be used as a size.
int QVMediaLayer::QVML_get_supported_codecs_audio(mediaengine::CodecInst* codecs) {
  return QVMedia_get_supported_codecs_audio(codecs);
}
int QVMediaLayer::QVML_set_send_codec_audio(int channel, const mediaengine::CodecInst& codec) {
  return QVMedia_set_send_codec_audio(channel, codec);
}
int QVMediaLayer::QVML_set_receive_playloadType_audio(int channel,
                                                      const mediaengine::CodecInst& codec) {
  return QVMedia_set_receive_playloadType_audio(channel, codec);
}
int QVMediaLayer::QVML_num_of_supported_codecs_video() {
  return QVMedia_num_of_supported_codecs_video();
}
// The same contract as for audio, with VideoCodec records and the video count; the two counts come
// from different engines and cannot stand in for each other.
int QVMediaLayer::QVML_get_supported_codecs_video(mediaengine::VideoCodec* codecs) {
  return QVMedia_get_supported_codecs_video(codecs);
}
int QVMediaLayer::QVML_set_send_codec_video(int channel, const mediaengine::VideoCodec& codec) {
  return QVMedia_set_send_codec_video(channel, codec);
}
int QVMediaLayer::QVML_get_send_codec_video(int channel, mediaengine::VideoCodec& codec) {
  return QVMedia_get_send_codec_video(channel, codec);
}
int QVMediaLayer::QVML_set_receive_codec_video(int channel, const mediaengine::VideoCodec& codec) {
  return QVMedia_set_receive_codec_video(channel, codec);
}
// The C function really is spelled QVMdeia, so the call has to keep that spelling to compile. The
// answer is either a count or a negative error code, so test it before looping over devices.
int QVMediaLayer::QVML_num_of_capture_devices() { return QVMdeia_num_of_capture_devices(); }
int QVMediaLayer::QVML_get_capture_device(int index, char* name, int nameLength, char* uniqueId,
                                          int uniqueIdLength) {
  return QVMedia_get_capture_device(index, name, nameLength, uniqueId, uniqueIdLength);
}
int QVMediaLayer::QVML_num_of_capabilities(const char* uniqueId, int uniqueIdLength) {
  return QVMedia_num_of_capabilities(uniqueId, uniqueIdLength);
}
int QVMediaLayer::QVML_get_capture_capability(const char* uniqueId, int uniqueIdLength, int index,
                                              QVMediaCaptureCapability& capability) {
  return QVMedia_get_capture_capability(uniqueId, uniqueIdLength, index, capability);
}
// On success captureId receives the number that the connect, start, rotate and stop calls expect.
// The text in uniqueId serves only to find the device, for its capabilities, orientation and
// allocation.
int QVMediaLayer::QVML_allocate_capture_device(const char* uniqueId, int uniqueIdLength,
                                               int& captureId) {
  return QVMedia_allocate_capture_device(uniqueId, uniqueIdLength, captureId);
}
int QVMediaLayer::QVML_connect_capture_device(int captureId, int channel) {
  return QVMedia_connect_capture_device(captureId, channel);
}
int QVMediaLayer::QVML_start_capture(int captureId, const QVMediaCaptureCapability& capability) {
  return QVMedia_start_capture(captureId, capability);
}
// Ends the life of captureId as well as the capture, because the C call also releases the device.
// Starting the same camera again therefore begins with a new allocation.
int QVMediaLayer::QVML_stop_capture(int captureId) { return QVMedia_stop_capture(captureId); }
int QVMediaLayer::QVML_set_local_video_window(int captureId, void* window) {
  return QVMedia_set_local_video_window(captureId, window);
}
int QVMediaLayer::QVML_getOrientation(const char* uniqueId, int& orientation) {
  return QVMedia_getOrientation(uniqueId, orientation);
}
int QVMediaLayer::QVML_set_rotate_captured_frames(int captureId, int rotation) {
  return QVMedia_set_rotate_captured_frames(captureId, rotation);
}
int QVMediaLayer::QVML_add_render(int renderId, void* window,
                                  mediaengine::VideoSizeCallback sizeCallback) {
  return QVMedia_add_render(renderId, window, sizeCallback);
}
int QVMediaLayer::QVML_stop_render(int channel, int deviceId) {
  return QVMedia_stop_render(channel, deviceId);
}
int QVMediaLayer::QVML_set_loudspeaker_status(bool enable) {
  return QVMedia_set_loudspeaker_status(enable);
}
int QVMediaLayer::QVML_get_loudpeaker_status(bool& enabled) {
  return QVMedia_get_loudpeaker_status(enabled);
}
int QVMediaLayer::QVML_set_mute_status(bool enable) { return QVMedia_set_mute_status(enable); }
int QVMediaLayer::QVML_get_mute_status(bool& enabled) { return QVMedia_get_mute_status(enabled); }
int QVMediaLayer::QVML_set_AgcStatus(bool enable, int mode) {
  return QVMedia_set_AgcStatus(enable, mode);
}
int QVMediaLayer::QVML_set_EcStatus(bool enable, int mode) {
  return QVMedia_set_EcStatus(enable, mode);
}
int QVMediaLayer::QVML_set_NsStatus(bool enable, int mode) {
  return QVMedia_set_NsStatus(enable, mode);
}
int QVMediaLayer::QVML_get_media_statistics(int channel, bool isVideo,
                                            QVMediaStatistics& statistics) {
  return QVMedia_get_media_statistics(channel, isVideo, statistics);
}
// All five outputs are int64_t references, so an exchanged pair would compile and merely report
// wrong figures. The order is duration, then mobile sent and received, then Wi-Fi sent and
// received, the same in both signatures.
int QVMediaLayer::QVML_get_network_statistic(int audioChannel, int videoChannel, int64_t& duration,
                                             int64_t& sendMobile, int64_t& receiveMobile,
                                             int64_t& sendWifi, int64_t& receiveWifi) {
  return QVMedia_get_network_statistic(audioChannel, videoChannel, duration, sendMobile,
                                       receiveMobile, sendWifi, receiveWifi);
}
int QVMediaLayer::QVML_send_dtmf(int channel, char character) {
  return QVMedia_send_dtmf(channel, character);
}
int QVMediaLayer::QVML_set_dtmf_cb(int channel, mediaengine::DtmfCallback callback) {
  return QVMedia_set_dtmf_cb(channel, callback);
}
int QVMediaLayer::QVML_set_media_packet_timeout_cb(int channel,
                                                   mediaengine::MediaTimeoutCallback callback) {
  return QVMedia_set_media_packet_timeout_cb(channel, callback);
}
int QVMediaLayer::QVML_set_packet_timeout_noti(int channel, int timeoutSeconds) {
  return QVMedia_set_packet_timeout_noti(channel, timeoutSeconds);
}
int QVMediaLayer::QVML_set_video_conf_cb(int channel,
                                         mediaengine::VideoConferenceCallback callback) {
  return QVMedia_set_video_conf_cb(channel, callback);
}
// Five of the arguments are const char* and would compile in any order. Keep client, member,
// conference and password ahead of the port, and the server address after it.
int QVMediaLayer::QVML_setVideoConferenceFlag(int channel, const char* clientId,
                                              const char* memberId, const char* conferenceId,
                                              const char* conferencePassword, int port,
                                              const char* serverAddress) {
  return QVMedia_setVideoConferenceFlag(channel, clientId, memberId, conferenceId,
                                        conferencePassword, port, serverAddress);
}
int QVMediaLayer::QVML_set_NACK_status_video(int channel, bool enable) {
  return QVMedia_set_NACK_status_video(channel, enable);
}
int QVMediaLayer::QVML_set_RTCP_status_video(int channel, int mode) {
  return QVMedia_set_RTCP_status_video(channel, mode);
}
// The flag is inverted on its way down: true arrives as dtx false, and false arrives as dtx true.
// The mode is fixed here, so callers of this layer cannot choose another one.
int QVMediaLayer::QVML_set_VAD_status(int channel, bool flag) {
  return QVMedia_set_VAD_status(channel, mediaengine::kVadAggressiveHigh, !flag);
}

// Turns the bool into the text that the C call compares. The literal must match the one in
// QVMedia_set_network_type letter for letter, otherwise Wi-Fi would be taken for a mobile network.
int QVMediaLayer::QVML_set_network_type(int audioChannel, int videoChannel, bool wifi) {
  return QVMedia_set_network_type(audioChannel, videoChannel, wifi ? "wifi" : "");
}

// Reduces the C answer to a bool, so true also covers the cases where the voice engine or its base
// interface is absent.
bool QVMediaLayer::QVML_get_recording_status() { return QVMedia_get_recording_status() != 0; }

// Channels and transport of the media C API.

#include "media/QVMedia_internal.h"

using namespace mediaengine;
using qvmedia::obtain;
using qvmedia::traceBegin;
using qvmedia::videoEngine;
using qvmedia::voiceEngine;
using qvmedia::withVideo;
using qvmedia::withVoice;

namespace {

// The caller passes its own __func__, since inside this helper that name would be the helper's.
// Create and delete use it in place of traceBegin so that the line also tells which engine is
// meant.
void traceChannelBegin(const char* operation, bool isVideo) {
  QVMedia_trace("[QVMEDIA INFO] %s begins..., type is video %s", operation,
                isVideo ? "true" : "false");
}

}  // namespace

// The two engines answer differently: video takes channel as an argument and returns a status,
// voice returns the number itself. Without an engine channel keeps its old value, and without the
// interface it becomes -1, so check the return value before using it.
int QVMedia_audio_create_channel(int& channel, bool isVideo) {
  traceChannelBegin(__func__, isVideo);
  if (isVideo) {
    if (!videoEngine()) return QVMEDIA_NO_ENGINE;
    auto base = obtain<ViEBase>(videoEngine(), "ViEBase", __func__);
    if (!base) {
      channel = -1;
      return QVMEDIA_NO_INTERFACE;
    }
    return base->CreateChannel(channel);
  }
  if (!voiceEngine()) return QVMEDIA_NO_ENGINE;
  auto base = obtain<VoEBase>(voiceEngine(), "VoEBase", __func__);
  if (!base) {
    channel = -1;
    return QVMEDIA_NO_INTERFACE;
  }
  // A voice answer of 3 gives channel 3 and a return of 0; an answer of -1 is stored in channel
  // and also returned as the error.
  channel = base->CreateChannel();
  return channel < 0 ? channel : 0;
}

// channel is a reference because a successful delete sets it to -1, the number that
// QVMedia_get_media_statistics rejects. After a failure it keeps its number, so the caller can
// still name the channel.
int QVMedia_delete_channel(int& channel, bool isVideo) {
  traceChannelBegin(__func__, isVideo);
  int result = 0;
  if (isVideo) {
    if (!videoEngine()) return QVMEDIA_NO_ENGINE;
    auto base = obtain<ViEBase>(videoEngine(), "ViEBase", __func__);
    if (!base) return QVMEDIA_NO_INTERFACE;
    result = base->DeleteChannel(channel);
  } else {
    if (!voiceEngine()) return QVMEDIA_NO_ENGINE;
    auto base = obtain<VoEBase>(voiceEngine(), "VoEBase", __func__);
    if (!base) return QVMEDIA_NO_INTERFACE;
    result = base->DeleteChannel(channel);
  }
  if (result == 0) {
    channel = -1;
  } else {
    QVMedia_trace("[QVMEDIA WARNNING] failed to delete channel:%d, ret:%d", channel, result);
  }
  return result;
}

// Goes to the voice engine although the name does not say so. The lambda may capture by reference
// because withVoice calls it before returning, while the interface reference is still held.
int QVMedia_set_local_receiver(int channel, int rtpPort, int rtcpPort) {
  return withVoice<VoEBase>(__func__, "VoEBase", [&](VoEBase& base) {
    return base.SetLocalReceiver(channel, rtpPort, rtcpPort, nullptr, nullptr);
  });
}

// The port comes before the address here, while QVMedia_video_set_send_destination takes the
// address first.
int QVMedia_audio_set_send_destination(int channel, int rtpPort, const char* address,
                                       int sourcePort, int rtcpPort) {
  return withVoice<VoEBase>(__func__, "VoEBase", [&](VoEBase& base) {
    return base.SetSendDestination(channel, rtpPort, address, sourcePort, rtcpPort);
  });
}

int QVMedia_audio_start_receive(int channel) {
  return withVoice<VoEBase>(__func__, "VoEBase", [&](VoEBase& base) {
    return base.StartReceive(channel);
  });
}

// The engine call behind this one is StopListen, while the video side uses StopReceive.
int QVMedia_audio_stop_receive(int channel) {
  return withVoice<VoEBase>(__func__, "VoEBase", [&](VoEBase& base) {
    return base.StopListen(channel);
  });
}

int QVMedia_audio_start_send(int channel) {
  return withVoice<VoEBase>(__func__, "VoEBase", [&](VoEBase& base) {
    return base.StartSend(channel);
  });
}

int QVMedia_audio_stop_send(int channel) {
  return withVoice<VoEBase>(__func__, "VoEBase", [&](VoEBase& base) {
    return base.StopSend(channel);
  });
}

int QVMedia_audio_start_playout(int channel) {
  return withVoice<VoEBase>(__func__, "VoEBase", [&](VoEBase& base) {
    return base.StartPlayout(channel);
  });
}

int QVMedia_audio_stop_playout(int channel) {
  return withVoice<VoEBase>(__func__, "VoEBase", [&](VoEBase& base) {
    return base.StopPlayout(channel);
  });
}

// The casts keep only the low 16 bits and report nothing: 65540 would arrive as 4. Callers must
// keep both ports within 0 to 65535.
int QVMedia_video_set_local_receiver(int channel, int rtpPort, int rtcpPort) {
  return withVideo<ViENetwork>(__func__, "ViENetwork", [&](ViENetwork& network) {
    return network.SetLocalReceiver(channel, static_cast<uint16_t>(rtpPort),
                                    static_cast<uint16_t>(rtcpPort), nullptr);
  });
}

int QVMedia_video_set_send_destination(int channel, const char* address, int rtpPort,
                                       int rtcpPort) {
  return withVideo<ViENetwork>(__func__, "ViENetwork", [&](ViENetwork& network) {
    return network.SetSendDestination(channel, address, static_cast<uint16_t>(rtpPort),
                                      static_cast<uint16_t>(rtcpPort), 0, 0);
  });
}

int QVMedia_video_start_receive(int channel) {
  return withVideo<ViEBase>(__func__, "ViEBase",
                            [&](ViEBase& base) { return base.StartReceive(channel); });
}

int QVMedia_video_stop_receive(int channel) {
  return withVideo<ViEBase>(__func__, "ViEBase",
                            [&](ViEBase& base) { return base.StopReceive(channel); });
}

int QVMedia_video_start_send(int channel) {
  return withVideo<ViEBase>(__func__, "ViEBase",
                            [&](ViEBase& base) { return base.StartSend(channel); });
}

int QVMedia_video_stop_send(int channel) {
  return withVideo<ViEBase>(__func__, "ViEBase",
                            [&](ViEBase& base) { return base.StopSend(channel); });
}

// transmittedBytes stays untouched when the engine or the interface is missing, so look at the
// return value before reading it. The port is cut to 16 bits as in the other video calls.
int QVMedia_sendUDPPacket(int channel, const void* data, unsigned int length, int& transmittedBytes,
                          bool useRtcpSocket, int port, const char* address) {
  return withVideo<ViENetwork>(__func__, "ViENetwork", [&](ViENetwork& network) {
    return network.SendUDPPacket(channel, data, length, transmittedBytes, useRtcpSocket,
                                 static_cast<uint16_t>(port), address);
  });
}

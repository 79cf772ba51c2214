// Audio device and processing, DTMF, engine callbacks, network kind, conference and video RTP
// settings of the media C API.

#include <cstring>

#include "media/QVMedia_internal.h"

using namespace mediaengine;
using qvmedia::traceBegin;
using qvmedia::videoEngine;
using qvmedia::voiceEngine;
using qvmedia::withVideo;
using qvmedia::withVoice;

namespace {

// Telephone-event code of a DTMF key: 0-9, 10 for "*", 11 for "#"; -1 for anything else.
int DtmfEventCode(char character) {
  // The digits are contiguous in every C++ character set, so the subtraction gives the code
  // directly: '7' - '0' is 7. The letter keys A to D fall through to -1, which no valid code can
  // equal.
  if (character >= '0' && character <= '9') return character - '0';
  if (character == '*') return 10;
  if (character == '#') return 11;
  return -1;
}

}  // namespace

int QVMedia_set_loudspeaker_status(bool enable) {
  // The pattern of most operations here: withVoice finds the engine and the named interface, and
  // the lambda makes the one engine call. __func__ is taken here so that the public function's
  // name is passed on, not the helper's. The lambda captures by reference, which is fine because
  // its result is needed before this function returns.
  return withVoice<VoEHardware>(__func__, "VoEHardware", [&](VoEHardware& hardware) {
    return hardware.SetLoudspeakerStatus(enable);
  });
}

int QVMedia_get_loudpeaker_status(bool& enabled) {
  return withVoice<VoEHardware>(__func__, "VoEHardware", [&](VoEHardware& hardware) {
    return hardware.GetLoudspeakerStatus(enabled);
  });
}

int QVMedia_set_mute_status(bool enable) {
  return withVoice<VoEVolumeControl>(__func__, "VoEVolumeControl", [&](VoEVolumeControl& volume) {
    return volume.SetSystemInputMute(enable);
  });
}

int QVMedia_get_mute_status(bool& enabled) {
  return withVoice<VoEVolumeControl>(__func__, "VoEVolumeControl", [&](VoEVolumeControl& volume) {
    return volume.GetSystemInputMute(enabled);
  });
}

int QVMedia_set_AgcStatus(bool enable, int mode) {
  return withVoice<VoEAudioProcessing>(
      __func__, "VoEAudioProcessing", [&](VoEAudioProcessing& processing) {
        // The caller's int becomes the engine's enum without a range check, so it has to be a
        // valid AgcModes value already. The echo setting below treats its mode likewise.
        return processing.SetAgcStatus(enable, static_cast<AgcModes>(mode));
      });
}

int QVMedia_set_EcStatus(bool enable, int mode) {
  return withVoice<VoEAudioProcessing>(
      __func__, "VoEAudioProcessing", [&](VoEAudioProcessing& processing) {
        return processing.SetEcStatus(enable, static_cast<EcModes>(mode));
      });
}

int QVMedia_set_NsStatus(bool enable, int) {
  // Calls always get the strongest suppression, whatever mode the caller names.
  return withVoice<VoEAudioProcessing>(
      __func__, "VoEAudioProcessing", [&](VoEAudioProcessing& processing) {
        return processing.SetNsStatus(enable, kNsVeryHighSuppression);
      });
}

int QVMedia_get_recording_status() {
  traceBegin(__func__);
  // The answer is yes or no, so a missing engine gives 1 and not an error code. Only 0 is a
  // definite statement, made by an engine whose recording is not initialised.
  if (!voiceEngine()) return 1;
  auto base = qvmedia::obtain<VoEBase>(voiceEngine(), "VoEBase", __func__);
  if (!base) return 1;
  return base->GetRecordingIsInitialized() ? 1 : 0;
}

int QVMedia_send_dtmf(int channel, char character) {
  traceBegin(__func__);
  // Tested before the key, so an invalid character without an engine gives -998 and not -100.
  if (!voiceEngine()) return QVMEDIA_NO_ENGINE;
  const int code = DtmfEventCode(character);
  if (code < 0) {
    QVMedia_trace("[QVMEDIA WARNNING] %s invalid dtmf char %c", __func__, character);
    return QVMEDIA_BAD_DTMF;
  }
  auto dtmf = qvmedia::obtain<VoEDtmf>(voiceEngine(), "VoEDtmf", __func__);
  if (!dtmf) return QVMEDIA_NO_INTERFACE;
  // For '#' the code 11 goes to the far side first, then the same code is played locally. A
  // non-zero result can come from either step, so it does not prove that the key was not sent.
  const int sent = dtmf->SendTelephoneEvent(channel, code, true, 160, 10);
  if (sent != 0) return sent;  // no local tone for a key the far side never got
  return dtmf->PlayDtmfTone(code, 200, 10);  // the local side hears its key too
}

int QVMedia_set_dtmf_cb(int channel, DtmfCallback callback) {
  return withVoice<VoEBase>(__func__, "VoEBase", [&](VoEBase& base) {
    return base.SetDtmfCb(channel, callback);
  });
}

int QVMedia_set_media_packet_timeout_cb(int channel, MediaTimeoutCallback callback) {
  return withVoice<VoEBase>(__func__, "VoEBase", [&](VoEBase& base) {
    return base.SetMediaTimeoutCb(channel, callback);
  });
}

int QVMedia_set_packet_timeout_noti(int channel, int timeoutSeconds) {
  return withVoice<VoENetwork>(__func__, "VoENetwork", [&](VoENetwork& network) {
    // The notification is switched on in every call; this operation offers no way to switch it
    // off.
    return network.SetPacketTimeoutNotification(channel, true, timeoutSeconds);
  });
}

int QVMedia_set_network_type(int audioChannel, int videoChannel, const char* network) {
  // The null test must come first, since strcmp may not be given null. In this operation -99
  // stands for "no usable network" and is answered before either engine is looked at.
  if (!network || std::strcmp(network, "noNetwork") == 0) return QVMEDIA_NO_INTERFACE;
  if (!voiceEngine()) return QVMEDIA_NO_ENGINE;
  // An exact, case-sensitive match: "wifi" is Wi-Fi, while "WiFi" counts as mobile.
  const bool wifi = std::strcmp(network, "wifi") == 0;
  int voice = 0;
  {
    auto base = qvmedia::obtainQuietly<VoEBase>(voiceEngine());
    // Without the interface voice stays 0, so the voice side counts as a success and the video
    // side still gets its turn.
    if (base) voice = base->SetNetworkType(audioChannel, wifi);
  }
  // A call without video passes a negative channel, such as -1, and ends here with the voice
  // result; no video engine is needed then.
  if (videoChannel < 0) return voice;
  // By now the voice side has already been switched, so -998 from here does not mean that nothing
  // changed.
  if (!videoEngine()) return QVMEDIA_NO_ENGINE;
  auto videoNetwork = qvmedia::obtainQuietly<ViENetwork>(videoEngine());
  const int video = videoNetwork ? videoNetwork->setNetworkType(videoChannel, wifi) : 0;
  return qvmedia::firstFailure(voice, video);
}

int QVMedia_set_video_conf_cb(int channel, VideoConferenceCallback callback) {
  return withVideo<ViENetwork>(__func__, "ViENetwork", [&](ViENetwork& network) {
    return network.setVideoConfCb(channel, callback);
  });
}

int QVMedia_setVideoConferenceFlag(int channel, const char* clientId, const char* memberId,
                                   const char* conferenceId, const char* conferencePassword,
                                   int port, const char* serverAddress) {
  return withVideo<ViENetwork>(__func__, "ViENetwork", [&](ViENetwork& network) {
    // The texts go to the engine as they came, with no null test on this level.
    return network.setVideoConferenceFlag(channel, clientId, memberId, conferenceId,
                                          conferencePassword, port, serverAddress);
  });
}

int QVMedia_set_NACK_status_video(int channel, bool enable) {
  return withVideo<ViERTP_RTCP>(__func__, "ViERTP_RTCP", [&](ViERTP_RTCP& rtp) {
    return rtp.SetNACKStatus(channel, enable);
  });
}

int QVMedia_set_RTCP_status_video(int channel, int mode) {
  return withVideo<ViERTP_RTCP>(__func__, "ViERTP_RTCP", [&](ViERTP_RTCP& rtp) {
    // Another unchecked conversion: mode must already be a valid RTCPMethod value.
    return rtp.SetRTCPStatus(channel, static_cast<RTCPMethod>(mode));
  });
}

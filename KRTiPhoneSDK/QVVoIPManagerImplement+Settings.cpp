// Call settings and statistics: each one call of the core.

#include <cstring>

#include "KRTiPhoneSDK/QVShareData.h"
#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"
#include "servicecore/source/KRTClient.h"

namespace {

// The slot of the core's user data that setUserAgent() writes.
constexpr int32_t kUserAgentType = 1;

// The length is bounded by the array itself, so a name that fills it without a terminating zero is
// still read only to its end.
std::string cameraName(const CameraInfo& camera) {
  return std::string(camera.name, strnlen(camera.name, sizeof camera.name));
}

}  // namespace

// These four hand the core's answer back unchanged, with no check of whether a call is running.
int64_t QVVoIPManagerImplement::setMute(bool on) { return KRTClient::setMute(on); }
bool QVVoIPManagerImplement::getMuteStatus() { return KRTClient::getMuteStatus(); }
bool QVVoIPManagerImplement::getLoudsSpeakerStatus() { return KRTClient::getLoudSpeakerStatus(); }
int64_t QVVoIPManagerImplement::enableLoudsSpeaker(bool on) { return KRTClient::setLoudSpeakerStatus(on); }

// Every nonzero code of the core becomes -1, so callers learn that it failed but not why.
int64_t QVVoIPManagerImplement::setVideoView(void* remoteView, void* localView) {
  return KRTClient::setVideoView(remoteView, localView) == 0 ? 0 : -1;
}

// Copies the core's camera array into values the caller owns. No call support, a count of zero or
// below and a null array all give nullopt, so a list that is returned holds at least one camera.
std::optional<std::vector<CameraDeviceInfo>> QVVoIPManagerImplement::getCameraInfo() {
  if (!KRTClient::isVoipSupported()) return std::nullopt;
  CameraInfo* cameras = nullptr;
  const int count = KRTClient::getCameraInfo(&cameras);
  if (count <= 0 || !cameras) return std::nullopt;
  std::vector<CameraDeviceInfo> devices;
  for (int i = 0; i < count; ++i) {
    const CameraInfo& camera = cameras[i];
    CameraDeviceInfo device;
    device.index = camera.index;
    device.name = cameraName(camera);
    // A camera without modes keeps capabilityArray as it was constructed, and is still listed with
    // its index and name.
    if (camera.capabilityCount > 0 && camera.capabilities) {
      std::vector<CameraCapabilityInfo> modes;
      for (int c = 0; c < camera.capabilityCount; ++c) {
        const CameraCapability& mode = camera.capabilities[c];
        modes.push_back({mode.width, mode.height, mode.maxfps});
      }
      device.capabilityArray = std::move(modes);
    }
    devices.push_back(std::move(device));
  }
  return devices;
}

int64_t QVVoIPManagerImplement::selectCamera(int64_t cameraIndex, int64_t capabilityIndex, int64_t fps,
                                             uint64_t rotate) {
  // Checked first, so without call support the core is not asked to select anything and the caller
  // gets a fixed code.
  if (!KRTClient::isVoipSupported()) return kQVErrorCallNotSupported;
  return KRTClient::selectCamera(static_cast<int32_t>(cameraIndex), static_cast<int32_t>(capabilityIndex),
                                 static_cast<int32_t>(fps), static_cast<int32_t>(rotate), false);
}

void QVVoIPManagerImplement::setCodecEnabledWithCodec(uint64_t codec, bool enabled) {
  KRTClient::setCodecEnabled(static_cast<int32_t>(codec), enabled);
}

bool QVVoIPManagerImplement::getCondecEnabelWithCodec(uint64_t codec) {
  return KRTClient::getCodecEnabled(static_cast<int32_t>(codec));
}

void QVVoIPManagerImplement::setUserAgent(const std::string& userAgent) {
  KRTClient::setUserData(kUserAgentType, userAgent.c_str());
}

// Type and mode are narrowed to the core's 32-bit parameters; the core's result is returned as it
// is.
int64_t QVVoIPManagerImplement::setAudioConfigEnabledWithType(uint64_t type, bool enabled, int64_t mode) {
  return KRTClient::setAudioConfigEnabled(static_cast<int32_t>(type), enabled, static_cast<int32_t>(mode));
}

// The core fills both values through pointers, and they count only when it returns 0. The type
// asked for is put into the result, so the config tells what it belongs to.
std::optional<QVAudioConfig> QVVoIPManagerImplement::getAudioConfigEnabelWithType(uint64_t type) {
  bool enabled = false;
  int32_t mode = 0;
  if (KRTClient::getAudioConfigEnabled(static_cast<int32_t>(type), &enabled, &mode) != 0) return std::nullopt;
  return QVAudioConfig{enabled, mode, type};
}

void QVVoIPManagerImplement::setVideoBitRates(int64_t bitRate) {
  KRTClient::setVideoBitRates(static_cast<int32_t>(bitRate));
}

// Any nonzero type asks the core with true, zero with false. When the core returns a nonzero code
// there are no figures, rather than a record of zeros.
std::optional<CallStatisticsInfo> QVVoIPManagerImplement::getCallStatisticsWithCallid(const std::string& callId,
                                                                                      int64_t type) {
  MediaStatisticsInfo figures;
  if (KRTClient::getCallStatistics(callId.c_str(), type != 0, &figures) != 0) return std::nullopt;
  CallStatisticsInfo info;
  // Only the low 16 bits are kept: 0x10005 would be reported as 5.
  info.rlFractionLost = figures.fractionLost & 0xffff;
  info.rlCumulativeLost = figures.cumulativeLost;
  info.rlExtendedMax = figures.extendedMax;
  info.rlJitterSamples = figures.jitterSamples;
  info.rlRttMs = figures.rttMs;
  info.rlBytesSent = figures.bytesSent;
  info.rlPacketsSent = figures.packetsSent;
  info.rlBytesReceived = figures.bytesReceived;
  info.rlPacketsReceived = figures.packetsReceived;
  return info;
}

// Traffic of one call, as the core counts it, with the mobile and Wi-Fi bytes apart. An empty id
// and a running meeting are turned away before the core is asked.
std::optional<NetworkStatistic> QVVoIPManagerImplement::getNetworkStatisticWithCallId(const std::string& callId) {
  if (callId.empty()) return std::nullopt;
  if (QVShareData::sharedInstance()->runningType() == kQVRunningMeeting) return std::nullopt;
  NetworkStatistic traffic;
  if (KRTClient::getNetworkStatistic(callId.c_str(), &traffic.duration, &traffic.txBytes_sim, &traffic.rxBytes_sim,
                                     &traffic.txBytes_wifi, &traffic.rxBytes_wifi) != 0) {
    return std::nullopt;
  }
  return traffic;
}

int64_t QVVoIPManagerImplement::setLocalCameraOfCallId(const std::string& callId, bool enable) {
  return KRTClient::setLocalCamera(callId.c_str(), enable);
}

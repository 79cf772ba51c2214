#pragma once

#include <cstdint>

// Records and callback types that the voice and video engines share with the media C API.
namespace mediaengine {

// One audio codec of the voice engine.
struct CodecInst {
  int pltype = 0;
  char plname[32] = {};
  int plfreq = 0;   // Hz
  int pacsize = 0;  // samples per packet
  int channels = 0;
  int rate = 0;  // bit/s
};

enum VideoCodecType : int32_t {
  kVideoCodecVP8 = 0,
  kVideoCodecI420 = 3,
  kVideoCodecH264 = 4,
  kVideoCodecUnknown = 5,
};

// One video codec of the video engine; bit rates in kbit/s.
struct VideoCodec {
  VideoCodecType codecType = kVideoCodecUnknown;
  char plName[32] = {};
  uint8_t plType = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  unsigned int startBitrate = 0;
  unsigned int maxBitrate = 0;
  unsigned int minBitrate = 0;
  uint8_t maxFramerate = 0;
  unsigned int qpMax = 0;
};

enum RawVideoType : int32_t { kVideoI420 = 0, kVideoNV12 = 12 };

// A capture format of a camera as the video engine describes it.
struct CaptureCapability {
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int maxFPS = 0;
  RawVideoType rawType = kVideoI420;
  VideoCodecType codecType = kVideoCodecUnknown;
  unsigned int expectedCaptureDelay = 0;
  bool interlaced = false;
};

// What a voice channel knows of its RTP and RTCP traffic.
struct CallStatistics {
  unsigned short fractionLost = 0;
  unsigned int cumulativeLost = 0;
  unsigned int extendedMax = 0;
  unsigned int jitterSamples = 0;
  int rttMs = 0;
  unsigned int bytesSent = 0;
  unsigned int packetsSent = 0;
  unsigned int bytesReceived = 0;
  unsigned int packetsReceived = 0;
};

// Audio-processing and VAD modes, numbered as the voice engine numbers them.
enum NsModes : int32_t {
  kNsUnchanged = 0,
  kNsDefault,
  kNsConditional,
  kNsLowSuppression,
  kNsModerateSuppression,
  kNsHighSuppression,
  kNsVeryHighSuppression,
};
enum EcModes : int32_t { kEcUnchanged = 0, kEcDefault, kEcConference, kEcAec, kEcAecm };
enum AgcModes : int32_t {
  kAgcUnchanged = 0,
  kAgcDefault,
  kAgcAdaptiveAnalog,
  kAgcAdaptiveDigital,
  kAgcFixedDigital,
};
enum VadModes : int32_t {
  kVadConventional = 0,
  kVadAggressiveLow,
  kVadAggressiveMid,
  kVadAggressiveHigh,
};
enum RTCPMethod : int32_t {
  kRtcpNone = 0,
  kRtcpCompound_RFC4585 = 1,
  kRtcpNonCompound_RFC5506 = 2
};

// Callbacks the engines call on their own threads. They must return at once.
using DtmfCallback = int (*)(int channel, char digit);
using MediaTimeoutCallback = int (*)(int channel);
using VideoSizeCallback = int (*)(int width, int height, int channel);
using VideoConferenceCallback = int (*)(int channel, int status, int payloadType);

}  // namespace mediaengine

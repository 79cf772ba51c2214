#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Call records and the small value types of the VoIP manager.

// Statuses of a call as onCallEvents reports them.
inline constexpr uint32_t kVoIPCallProceeding = 0;
inline constexpr uint32_t kVoIPCallAlerting = 1;
inline constexpr uint32_t kVoIPCallFailed = 2;
inline constexpr uint32_t kVoIPCallIncoming = 3;
inline constexpr uint32_t kVoIPCallAnswered = 4;
inline constexpr uint32_t kVoIPCallReleased = 11;

// The record of one call, kept in the running-call registry and handed to onCallEvents.
struct VoIPCall {
  std::string callID;
  std::string caller;  // incoming calls
  std::string callee;  // outgoing calls
  uint32_t callDirect = 0;  // 0 outgoing, 1 incoming
  uint32_t callStatus = kVoIPCallProceeding;
  int64_t callType = 0;  // 0 voice, 1 video
  int64_t reason = 0;    // the failure's reason (status 2)
};

// A two-way call-back through the service.
struct QVCallBackEntity {
  std::string src;
  std::string dest;
  std::string srcSerNum;
  std::string destSerNum;
};

// Own phone number and name for the invite's user data; absent values print as "(null)".
struct VoIPCallUserInfo {
  std::optional<std::string> phoneNum;
  std::optional<std::string> nickName;
};

struct CameraCapabilityInfo {
  int64_t width = 0;
  int64_t height = 0;
  int64_t maxfps = 0;
};

struct CameraDeviceInfo {
  int64_t index = 0;
  std::string name;
  // Null when the camera reports no capture mode.
  std::optional<std::vector<CameraCapabilityInfo>> capabilityArray;
};

struct QVAudioConfig {
  bool enable = false;
  int64_t audioMode = 0;
  uint64_t audioType = 0;  // 0 automatic gain control, 1 echo control, 2 noise suppression
};

// RTCP figures of one stream of a call.
struct CallStatisticsInfo {
  uint64_t rlFractionLost = 0;
  uint64_t rlCumulativeLost = 0;
  uint64_t rlExtendedMax = 0;
  uint64_t rlJitterSamples = 0;
  int64_t rlRttMs = 0;
  uint64_t rlBytesSent = 0;
  uint64_t rlPacketsSent = 0;
  uint64_t rlBytesReceived = 0;
  uint64_t rlPacketsReceived = 0;
};

// Traffic of one call, as the media engine counts it.
struct NetworkStatistic {
  int64_t duration = 0;
  int64_t txBytes_sim = 0;
  int64_t rxBytes_sim = 0;
  int64_t txBytes_wifi = 0;
  int64_t rxBytes_wifi = 0;
};

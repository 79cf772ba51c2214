#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVManagers.h"

// Codes of the VoIP manager besides the core's own results.
inline constexpr int64_t kQVErrorCallNotSupported = 170013;  // the core has no voice (or video)
inline constexpr int64_t kQVErrorLineBusy = 170486;          // a meeting (or call) runs
inline constexpr int64_t kQVCallNotRegistered = -1;          // no such call, or DTMF in a meeting
// Release reasons: every release goes with the default unless it says busy.
inline constexpr int64_t kQVReleaseReasonDefault = 175603;
inline constexpr int64_t kQVReleaseReasonBusy = 175486;
inline constexpr int64_t kQVReleaseReasonPeerBusy = 486;
// Kinds of a running-call registry entry (argv2).
inline constexpr int64_t kQVCallEntryVoIP = 1;
inline constexpr int64_t kQVCallEntryMeeting = 2;
// runningType of QVShareData.
inline constexpr uint64_t kQVRunningNothing = 0;
inline constexpr uint64_t kQVRunningCall = 1;
inline constexpr uint64_t kQVRunningMeeting = 2;
// How long a call released here waits for the core's release report before its record goes.
inline constexpr double kReleaseReportWaitSeconds = 14.0;

// The VoIP call manager: one-to-one calls, their settings and statistics, through the core's
// call functions. Main thread. Calls it places or that come in are kept in QVShareData's
// running-call registry; the facade's call events update and report them.
class QVVoIPManagerImplement : public QVManagerImplement, public QVVoIPManager {
  FOUNDATION_CLASS(QVVoIPManagerImplement)

 public:
  using QVManagerImplement::QVManagerImplement;
  // Sets the core's call defaults: voice activity detection, NACK, echo control, and no SILK
  // 16 kHz on iPod devices.
  void didInit() override;

  // Own number and name for every invite; an absent value is kept as the text "(null)".
  void setSelfPhoneNumber(const std::optional<std::string>& phoneNumber) override;
  void setSelfName(const std::optional<std::string>& name);
  void setVoipCallUserInfo(const VoIPCallUserInfo& info) override;
  const std::string& userPhoneNumber() const { return userPhoneNumber_; }
  const std::string& userName() const { return userName_; }
  void enterVoipCallFlow(bool inCall);

  // The refusal of a new call before the core is asked (kQVErrorCallNotSupported,
  // kQVErrorLineBusy), or 0. `coreVersion` is the core's version text.
  static int64_t refusalOfNewCall(std::string_view coreVersion, int64_t callType, uint64_t runningType);
  // What the registry holds for a call id, when it holds a call record.
  static std::shared_ptr<VoIPCall> registeredCall(const std::string& callId);

  // QVVoIPCallManager
  void makeCallback(const QVCallBackEntity& entity, CallbackCompletion completion) override;
  std::string makeCallWithType(int64_t callType, const std::string& called) override;
  int64_t releaseCall(const std::string& callId) override;
  int64_t releaseCallAndReason(const std::string& callId, int64_t reason) override;
  int64_t acceptCall(const std::string& callId) override;
  int64_t acceptCallWithType(const std::string& callId, int64_t callType) override;
  int64_t rejectCall(const std::string& callId, int64_t reason) override;
  std::optional<std::string> getCurrentCall() override;
  int64_t requestSwitchCallMediaType(const std::string& callId, int64_t mediaType) override;
  int64_t responseSwitchCallMediaType(const std::string& callId, int64_t mediaType) override;
  int64_t sendDTMF(const std::string& callId, const std::string& dtmf) override;

  // QVVoIPSetManager
  int64_t setMute(bool on) override;
  bool getMuteStatus() override;
  bool getLoudsSpeakerStatus() override;
  int64_t enableLoudsSpeaker(bool on) override;
  int64_t setVideoView(void* remoteView, void* localView) override;
  std::optional<std::vector<CameraDeviceInfo>> getCameraInfo() override;
  int64_t selectCamera(int64_t cameraIndex, int64_t capabilityIndex, int64_t fps, uint64_t rotate) override;
  void setCodecEnabledWithCodec(uint64_t codec, bool enabled) override;
  bool getCondecEnabelWithCodec(uint64_t codec) override;
  void setUserAgent(const std::string& userAgent) override;
  int64_t setAudioConfigEnabledWithType(uint64_t type, bool enabled, int64_t mode) override;
  std::optional<QVAudioConfig> getAudioConfigEnabelWithType(uint64_t type) override;
  void setVideoBitRates(int64_t bitRate) override;
  std::optional<CallStatisticsInfo> getCallStatisticsWithCallid(const std::string& callId, int64_t type) override;
  std::optional<NetworkStatistic> getNetworkStatisticWithCallId(const std::string& callId) override;
  int64_t setLocalCameraOfCallId(const std::string& callId, bool enable) override;

 private:
  // Reports `call` as failed with `reason` to the delegate 0.5 s from now.
  void reportFailureLater(VoIPCall call, int64_t reason);
  void stopRingTone();
  // Marks the call's record released and keeps it until the core reports the release (the
  // facade's call events then end it quietly) or kReleaseReportWaitSeconds have passed.
  void keepReleasedCall(const std::string& callId);

  std::string userPhoneNumber_;
  std::string userName_;
};

// Only 175486 and 486 (busy) are passed on; every other reason becomes 175603.
int64_t qvReleaseReason(int64_t reason);

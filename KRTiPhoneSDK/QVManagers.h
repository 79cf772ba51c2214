#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVError.h"
#include "KRTiPhoneSDK/QVMeetingModels.h"
#include "KRTiPhoneSDK/VoIPCall.h"

class QVMessage;

// The managers the facade hands to the app: messages (chat, groups, the customer-service desk),
// VoIP calls (placing and settings) and meetings. Each area's work adds its operations to its
// protocol.

class QVManagerBase {
 public:
  virtual ~QVManagerBase() = default;
};

// Receives the transfer ratio (0.0-1.0) of a message's upload or download. Main thread.
class QVProgressDelegate {
 public:
  virtual ~QVProgressDelegate() = default;
  virtual void setProgress(float progress, const std::shared_ptr<QVMessage>& message) = 0;
};

// Stand-in answer of a voice, video, picture or file send: their upload road is not built yet.
// Not a code of the service or the core.
inline constexpr int64_t kQVStandInMediaSendNotBuilt = 179017;

class QVChatManager : public virtual QVManagerBase {
 public:
  using SendCompletion = std::function<void(const QVError&, const std::shared_ptr<QVMessage>&)>;
  // Sends the message one-to-one or to a group (a receiver starting with "g") and returns its
  // id as it stands when the call returns: the provisional one (milliseconds since 1970) or,
  // once the core took the request and a completion was given, "<link id>|<sequence number>".
  // A failed check or a refusal reaches the completion 0.5 s later on the calling thread; the
  // result of an accepted send reaches it on the main thread. Main thread.
  virtual std::string sendMessage(const std::shared_ptr<QVMessage>& message,
                                  std::weak_ptr<QVProgressDelegate> progress, SendCompletion completion) = 0;
};
class QVGroupManager : public virtual QVManagerBase {};
// Its operations are optional.
class QVDeskManager : public virtual QVManagerBase {};
class QVMessageManager : public QVChatManager, public QVGroupManager, public QVDeskManager {};

// Placing, answering and ending one-to-one calls. Main thread. The call's progress arrives as
// onCallEvents of the delegate.
class QVVoIPCallManager : public virtual QVManagerBase {
 public:
  using CallbackCompletion = std::function<void(const QVError&, const QVCallBackEntity&)>;

  virtual void makeCallback(const QVCallBackEntity& entity, CallbackCompletion completion) = 0;
  // The call id; a refused call is reported as a failed call event 0.5 s later.
  virtual std::string makeCallWithType(int64_t callType, const std::string& called) = 0;
  virtual int64_t releaseCall(const std::string& callId) = 0;
  virtual int64_t releaseCallAndReason(const std::string& callId, int64_t reason) = 0;
  virtual int64_t acceptCall(const std::string& callId) = 0;
  virtual int64_t acceptCallWithType(const std::string& callId, int64_t callType) = 0;
  virtual int64_t rejectCall(const std::string& callId, int64_t reason) = 0;
  virtual std::optional<std::string> getCurrentCall() = 0;
  virtual int64_t requestSwitchCallMediaType(const std::string& callId, int64_t mediaType) = 0;
  virtual int64_t responseSwitchCallMediaType(const std::string& callId, int64_t mediaType) = 0;
  virtual int64_t sendDTMF(const std::string& callId, const std::string& dtmf) = 0;
};

// Settings and statistics of calls: each one call of the core. Main thread.
class QVVoIPSetManager : public virtual QVManagerBase {
 public:
  virtual int64_t setMute(bool on) = 0;
  virtual bool getMuteStatus() = 0;
  virtual bool getLoudsSpeakerStatus() = 0;
  virtual int64_t enableLoudsSpeaker(bool on) = 0;
  virtual void setSelfPhoneNumber(const std::optional<std::string>& phoneNumber) = 0;
  virtual void setVoipCallUserInfo(const VoIPCallUserInfo& info) = 0;
  // 0, or -1 when the core refuses.
  virtual int64_t setVideoView(void* remoteView, void* localView) = 0;
  // Null when calls are not supported or no camera exists.
  virtual std::optional<std::vector<CameraDeviceInfo>> getCameraInfo() = 0;
  virtual int64_t selectCamera(int64_t cameraIndex, int64_t capabilityIndex, int64_t fps, uint64_t rotate) = 0;
  virtual void setCodecEnabledWithCodec(uint64_t codec, bool enabled) = 0;
  virtual bool getCondecEnabelWithCodec(uint64_t codec) = 0;
  virtual void setUserAgent(const std::string& userAgent) = 0;
  virtual int64_t setAudioConfigEnabledWithType(uint64_t type, bool enabled, int64_t mode) = 0;
  virtual std::optional<QVAudioConfig> getAudioConfigEnabelWithType(uint64_t type) = 0;
  virtual void setVideoBitRates(int64_t bitRate) = 0;
  // Type 0 the audio stream, any other the video stream.
  virtual std::optional<CallStatisticsInfo> getCallStatisticsWithCallid(const std::string& callId, int64_t type) = 0;
  virtual std::optional<NetworkStatistic> getNetworkStatisticWithCallId(const std::string& callId) = 0;
  virtual int64_t setLocalCameraOfCallId(const std::string& callId, bool enable) = 0;
};
class QVVoIPManager : public QVVoIPCallManager, public QVVoIPSetManager {};

// Voice, video and interphone meetings. Main thread. Completions are optional; checks and
// refusals reach them 0.5 s later, answers on the main thread.
class QVMeetingManager : public virtual QVManagerBase {
 public:
  using Completion = std::function<void(const QVError&, const std::any&)>;
  using MemberVideoCompletion = std::function<void(const QVError&, const std::any& meetingNo, const std::any& account)>;

  virtual void createMultMeetingByType(std::shared_ptr<QVCreateMeetingParams> params, Completion completion) = 0;
  virtual void queryMeetingMembersByMeetingType(int64_t type, const std::string& number, Completion completion) = 0;
  virtual void removeMemberFromMultMeetingByMeetingType(int64_t type, const std::string& number,
                                                        std::shared_ptr<QVVoIPAccount> member,
                                                        Completion completion) = 0;
  virtual void deleteMultMeetingByMeetingType(int64_t type, const std::string& number, Completion completion) = 0;
  virtual void listAllMultMeetingsByMeetingType(int64_t type, const std::string& keywords,
                                                Completion completion) = 0;
  virtual void inviteMembersJoinMultiMediaMeeting(const std::string& number, bool isLandingCall,
                                                  const std::optional<std::vector<std::string>>& members,
                                                  Completion completion) = 0;
  virtual void inviteMembersJoinToVoiceMeeting(const std::string& number, bool isLandingCall,
                                               const std::optional<std::vector<std::string>>& members,
                                               Completion completion) = 0;
  virtual void createInterphoneMeetingWithMembers(const std::optional<std::vector<std::string>>& members,
                                                  Completion completion) = 0;
  virtual void controlMicInInterphoneMeeting(const std::string& interphoneId, Completion completion) = 0;
  virtual void releaseMicInInterphoneMeeting(const std::string& interphoneId, Completion completion) = 0;
  virtual void publishSelfVideoFrameInVideoMeeting(const std::string& number, Completion completion) = 0;
  virtual void cancelPublishSelfVideoFrameInVideoMeeting(const std::string& number, Completion completion) = 0;
  virtual void joinMeeting(const std::string& number, int64_t type, const std::string& password,
                           Completion completion) = 0;
  virtual void joinMeetingAndIsKey(const std::string& number, int64_t type, const std::string& password, bool isKey,
                                   Completion completion) = 0;
  virtual bool exitMeeting() = 0;
  virtual void requestMemberVideoWithAccount(const std::string& account, void* displayView,
                                             const std::string& meetingNo, const std::optional<std::string>& password,
                                             int64_t port, MemberVideoCompletion completion) = 0;
  virtual void cancelMemberVideoWithAccount(const std::string& account, const std::string& meetingNo,
                                            const std::optional<std::string>& password,
                                            MemberVideoCompletion completion) = 0;
  virtual int64_t setVideoConferenceAddr(const std::string& address) = 0;
};

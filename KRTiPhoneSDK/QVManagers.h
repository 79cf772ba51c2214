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
#include "platform/foundation/value.h"

class QVMessage;

// The managers the facade hands to the app: messages (chat, groups, the customer-service desk),
// VoIP calls (placing and settings) and meetings. Each area's work adds its operations to its
// protocol.

class QVManagerBase {
 public:
  virtual ~QVManagerBase() = default;

  // Completion shapes of the group and desk requests.
  using ErrorCompletion = std::function<void(const QVError&)>;
  using OneObjectCompletion = std::function<void(const QVError&, const std::any&)>;
  using TwoObjectCompletion = std::function<void(const QVError&, const std::any&, const std::any&)>;
  using OneIntCompletion = std::function<void(const QVError&, int64_t)>;
};

// Receives the transfer ratio (0.0-1.0) of a message's upload or download. Main thread.
class QVProgressDelegate {
 public:
  virtual ~QVProgressDelegate() = default;
  virtual void setProgress(float progress, const std::shared_ptr<QVMessage>& message) = 0;
};

class QVVoiceMessageBody;
class QVSountTouchConfig;

class QVChatManager : public virtual QVManagerBase {
 public:
  using SendCompletion = std::function<void(const QVError&, const std::shared_ptr<QVMessage>&)>;
  using VoiceCompletion = std::function<void(const QVError&, const std::shared_ptr<QVVoiceMessageBody>&)>;
  using PlayCompletion = std::function<void(const QVError&)>;
  using SoundConfigCompletion = std::function<void(const QVError&, const std::shared_ptr<QVSountTouchConfig>&)>;
  // Sends the message one-to-one or to a group (a receiver starting with "g") and returns its
  // id as it stands when the call returns: the provisional one (milliseconds since 1970) or,
  // once the core took the request and a completion was given, "<link id>|<sequence number>".
  // A failed check or a refusal reaches the completion 0.5 s later on the calling thread; the
  // result of an accepted send reaches it on the main thread. Main thread.
  virtual std::string sendMessage(const std::shared_ptr<QVMessage>& message,
                                  std::weak_ptr<QVProgressDelegate> progress, SendCompletion completion) = 0;

  // Records a voice clip (AMR, 8 kHz) into the body's local path. The completion hears only of
  // a second start while recording, or of the recording's end after 60 s without a stop.
  virtual void startVoiceRecording(const std::shared_ptr<QVVoiceMessageBody>& body, VoiceCompletion completion) = 0;
  // Ends the recording; the completion gets the body with its duration 0.5 s later.
  virtual void stopVoiceRecording(VoiceCompletion completion) = 0;
  // Plays a clip; the completion hears of a missing file (0.5 s later) or of a finished play.
  virtual void playVoiceMessage(const std::shared_ptr<QVVoiceMessageBody>& body, PlayCompletion completion) = 0;
  // Stops the play without calling its completion. Always true.
  virtual bool stopPlayingVoiceMessage() = 0;
  // Writes a changed copy of a clip (tempo, pitch, rate) in the background; the completion runs
  // on the main thread.
  virtual void changeVoiceWithSoundConfig(const std::shared_ptr<QVSountTouchConfig>& config,
                                          SoundConfigCompletion completion) = 0;

  // Fetches a received message's file, or a picture's or video's thumbnail, to its local path,
  // keeping the body's download state.
  virtual void downloadMediaMessage(const std::shared_ptr<QVMessage>& message,
                                    std::weak_ptr<QVProgressDelegate> progress, SendCompletion completion) = 0;
  virtual void downloadThumbnailMessage(const std::shared_ptr<QVMessage>& message,
                                        std::weak_ptr<QVProgressDelegate> progress, SendCompletion completion) = 0;
  // Deletes a received one-to-one message on the server.
  virtual void deleteMessage(const std::shared_ptr<QVMessage>& message, SendCompletion completion) = 0;
};
class QVGroup;
class QVGroupMatch;
class QVGroupMember;
class QVGroupOption;

// Groups. Main thread. Completions are optional; a failed check or a refusal of the core reaches
// them 0.5 s later on the calling thread (170002 missing value, 170012 character out of its
// set), the service's answer on the main thread (200 success). Their objects travel as std::any:
// a group id, member account or list of accounts as std::string / std::vector<std::string>, a
// group or card as std::shared_ptr<QVGroup> / std::shared_ptr<QVGroupMember>, a list of them as
// std::vector<std::shared_ptr<...>>; an empty any when there is no object.
class QVGroupManager : public virtual QVManagerBase {
 public:
  // Create and modify cut the caller's name to 50 and announcement to 200 UTF-16 units once the
  // checks pass; create also turns type, scope and mode 0 into 1.
  virtual void createGroup(std::shared_ptr<QVGroup> group, OneObjectCompletion completion) = 0;
  virtual void modifyGroup(std::shared_ptr<QVGroup> group, OneObjectCompletion completion) = 0;
  virtual void deleteGroup(const std::string& groupId, OneObjectCompletion completion) = 0;
  // A searchType of 0 becomes 2 on the caller's object.
  virtual void searchPublicGroups(std::shared_ptr<QVGroupMatch> match, OneObjectCompletion completion) = 0;
  virtual void getGroupDetail(const std::string& groupId, OneObjectCompletion completion) = 0;
  virtual void joinGroup(const std::string& groupId, const std::string& reason, OneObjectCompletion completion) = 0;
  // Confirm 2 is sent as 2, anything else as 1.
  virtual void inviteJoinGroup(const std::string& groupId, const std::string& reason,
                               const std::optional<std::vector<std::string>>& members, int64_t confirm,
                               TwoObjectCompletion completion) = 0;
  virtual void deleteGroupMember(const std::string& groupId, const std::string& member,
                                 TwoObjectCompletion completion) = 0;
  virtual void quitGroup(const std::string& groupId, OneObjectCompletion completion) = 0;
  virtual void modifyMemberCard(std::shared_ptr<QVGroupMember> card, OneObjectCompletion completion) = 0;
  virtual void queryMemberCard(const std::string& member, const std::string& belong,
                               OneObjectCompletion completion) = 0;
  // Every member, collected over pages of 20 into one completion.
  virtual void queryGroupMembers(const std::string& groupId, TwoObjectCompletion completion) = 0;
  // One page after the border member (none: the first page).
  virtual void queryGroupMembersBorder(const std::string& groupId, const std::optional<std::string>& border,
                                       int64_t pageSize, TwoObjectCompletion completion) = 0;
  // Every own group (group type 2, or the given one), collected over pages of 20.
  virtual void queryOwnGroups(OneObjectCompletion completion) = 0;
  virtual void queryOwnGroupsWith(int64_t groupType, OneObjectCompletion completion) = 0;
  // One page of own groups after the border group (none: the first page).
  virtual void queryOwnGroupsWithBoarder(const std::optional<std::string>& border, int64_t pageSize,
                                         OneObjectCompletion completion) = 0;
  virtual void queryOwnGroupsWithBoarderGroupType(const std::optional<std::string>& border, int64_t pageSize,
                                                  int64_t groupType, OneObjectCompletion completion) = 0;
  virtual void forbidMemberSpeakStatus(const std::string& groupId, const std::string& member, int64_t speakStatus,
                                       TwoObjectCompletion completion) = 0;
  virtual void ackJoinGroupRequest(const std::string& groupId, const std::string& member, int64_t ackType,
                                   TwoObjectCompletion completion) = 0;
  virtual void ackInviteJoinGroupRequest(const std::string& groupId, const std::string& invitor, int64_t ackType,
                                         OneObjectCompletion completion) = 0;
  virtual void setGroupMessageOption(std::shared_ptr<QVGroupOption> option, OneObjectCompletion completion) = 0;
  virtual void setGroupMemberRole(const std::string& groupId, const std::string& member, int64_t role,
                                  TwoObjectCompletion completion) = 0;
};

// The customer-service desk: consultations and desk messages of a user, and the agents' side.
// Main thread. Each request is one desk event; completions are optional, and without one no
// error is reported at all. Checks (170003 not logged in, 170002 missing value) and refusals of
// the core reach the completion 0.5 s later on the calling thread, answers on the main thread.
// Objects travel as std::any: an account as std::string, the queue counts as int64_t, the agent
// information as a foundation::Value dictionary; an empty any when there is none.
class QVDeskManager : public virtual QVManagerBase {
 public:
  using DeskSendCompletion = std::function<void(const QVError&, const std::shared_ptr<QVMessage>&)>;

  virtual void startConsultationWithOSAccount(const std::string& osAccount, int64_t queueType,
                                              OneObjectCompletion completion) = 0;
  virtual void finishConsultation(ErrorCompletion completion) = 0;
  // A message to the desk, or from the desk side to a user; checked and answered as a chat send.
  virtual std::string sendToDeskMessage(const std::shared_ptr<QVMessage>& message,
                                        std::weak_ptr<QVProgressDelegate> progress,
                                        DeskSendCompletion completion) = 0;
  virtual std::string sendToUserMessage(const std::shared_ptr<QVMessage>& message,
                                        std::weak_ptr<QVProgressDelegate> progress,
                                        DeskSendCompletion completion) = 0;
  // `agentInfo`: a dictionary of optional agent settings, or null.
  virtual void agentLoginWithAgentId(const std::string& agentId, int64_t serverCap, const std::string& queueType,
                                     const foundation::Value& agentInfo, ErrorCompletion completion) = 0;
  virtual void agentLogoutWithQueueType(int64_t queueType, ErrorCompletion completion) = 0;
  virtual void agentReady(ErrorCompletion completion) = 0;
  virtual void agentNotReady(ErrorCompletion completion) = 0;
  virtual void agentQueryAgentInfo(const std::string& agentId, OneObjectCompletion completion) = 0;
  virtual void agentQueryQueue(int64_t queueType, TwoObjectCompletion completion) = 0;
  virtual void agentStartWithUser(const std::string& user, const std::string& data,
                                  OneObjectCompletion completion) = 0;
  virtual void agentStopWithUser(const std::string& user, OneObjectCompletion completion) = 0;
  virtual void agentRejectWithUser(const std::string& user, OneObjectCompletion completion) = 0;
  virtual void agentStartWithUserWithAgentId(const std::string& user, const std::string& agentId,
                                             const std::string& type, OneObjectCompletion completion) = 0;
  virtual void agentTransferUser(const std::string& user, const std::string& toAgentId, int64_t queueType,
                                 OneObjectCompletion completion) = 0;
  virtual void agentTransferQueueType(int64_t queueType, const std::string& user,
                                      OneObjectCompletion completion) = 0;
  virtual void agentForceTransferUser(const std::string& user, const std::string& fromAgentId,
                                      const std::string& toAgentId, OneObjectCompletion completion) = 0;
  virtual void agentForceEndServerWithUser(const std::string& user, const std::string& agentId,
                                           OneObjectCompletion completion) = 0;
  virtual void agentStartConfWithUser(const std::string& user, const std::string& agentId,
                                      OneObjectCompletion completion) = 0;
  virtual void agentJoinConfWithUser(const std::string& user, OneObjectCompletion completion) = 0;
  virtual void agentForceJoinConfWithUser(const std::string& user, OneObjectCompletion completion) = 0;
  virtual void agentExitConfWithUser(const std::string& user, OneObjectCompletion completion) = 0;
  virtual void agentStartSessionTimerWithUser(const std::string& user, OneObjectCompletion completion) = 0;
  // No phone number is sent as "(null)", as the desk expects.
  virtual void agentEnterCallServiceWithUser(const std::string& user, const std::optional<std::string>& phone,
                                             OneObjectCompletion completion) = 0;
  virtual void agentReservedForUserService(const std::string& user, const std::string& keyType,
                                           const std::string& keyWord, OneObjectCompletion completion) = 0;
  virtual void agentCancelReservedForUserService(const std::string& user, const std::string& keyType,
                                                 const std::string& keyWord, OneObjectCompletion completion) = 0;
  // Any event number; no login check. The completion gets the number back.
  virtual void agentManagerWithType(int64_t type, const std::string& agentId, const std::string& userAccount,
                                    int64_t ccsType, const std::string& data, OneIntCompletion completion) = 0;
};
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
  // The invitation both of the above send; the two user-data texts are not sent.
  virtual void inviteMembersJoinMultiMediaMeetingAndSDKUserData(const std::string& number, bool isLandingCall,
                                                                const std::optional<std::vector<std::string>>& members,
                                                                const std::string& sdkUserData,
                                                                const std::string& serviceUserData,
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

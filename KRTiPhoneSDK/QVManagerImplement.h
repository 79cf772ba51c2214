#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVManagers.h"
#include "platform/base/object.h"
#include "platform/foundation/value.h"

class QVDevice;
class QVCallBackBlock;
class QVFileMessageBody;
class QVInnerSendMsg;
struct QVMessageVoice;

// What every manager implementation shares: the facade it works for (not owned: the facade
// owns its managers) and the delivery of completions. Made by the facade's start-up.
class QVManagerImplement : public foundation::Object {
  FOUNDATION_CLASS(QVManagerImplement)

 public:
  explicit QVManagerImplement(std::weak_ptr<QVDevice> device) : device_(std::move(device)) {}

  // Runs the callback on the main thread: at once when called there, else queued.
  void performBlockOnMainThread(std::function<void()> block);
  // Runs the callback 0.5 s from now on the calling thread's run loop: how a request reports a
  // failure found before or by its core call.
  void performBolockDelayOnCurThread(std::function<void()> block);
  void callBlock(const std::function<void()>& block);

 protected:
  std::shared_ptr<QVDevice> device() const { return device_.lock(); }

 private:
  std::weak_ptr<QVDevice> device_;
};

// The message manager: chat, groups and the customer-service desk.
class QVMessageManagerImplement : public QVManagerImplement, public QVMessageManager {
  FOUNDATION_CLASS(QVMessageManagerImplement)

 public:
  using QVManagerImplement::QVManagerImplement;

  // The logged-in account, the sender of what this manager sends. Any thread.
  std::string senderName() const {
    std::lock_guard lock(senderLock_);
    return senderName_;
  }
  void setSenderName(std::string name) {
    std::lock_guard lock(senderLock_);
    senderName_ = std::move(name);
  }

  std::string sendMessage(const std::shared_ptr<QVMessage>& message, std::weak_ptr<QVProgressDelegate> progress,
                          SendCompletion completion) override;

  // Groups (QVMessageManager+Groups.cpp).
  void createGroup(std::shared_ptr<QVGroup> group, OneObjectCompletion completion) override;
  void modifyGroup(std::shared_ptr<QVGroup> group, OneObjectCompletion completion) override;
  void deleteGroup(const std::string& groupId, OneObjectCompletion completion) override;
  void searchPublicGroups(std::shared_ptr<QVGroupMatch> match, OneObjectCompletion completion) override;
  void getGroupDetail(const std::string& groupId, OneObjectCompletion completion) override;
  void joinGroup(const std::string& groupId, const std::string& reason, OneObjectCompletion completion) override;
  void inviteJoinGroup(const std::string& groupId, const std::string& reason,
                       const std::optional<std::vector<std::string>>& members, int64_t confirm,
                       TwoObjectCompletion completion) override;
  void deleteGroupMember(const std::string& groupId, const std::string& member,
                         TwoObjectCompletion completion) override;
  void quitGroup(const std::string& groupId, OneObjectCompletion completion) override;
  void modifyMemberCard(std::shared_ptr<QVGroupMember> card, OneObjectCompletion completion) override;
  void queryMemberCard(const std::string& member, const std::string& belong, OneObjectCompletion completion) override;
  void queryGroupMembers(const std::string& groupId, TwoObjectCompletion completion) override;
  void queryGroupMembersBorder(const std::string& groupId, const std::optional<std::string>& border, int64_t pageSize,
                               TwoObjectCompletion completion) override;
  void queryOwnGroups(OneObjectCompletion completion) override;
  void queryOwnGroupsWith(int64_t groupType, OneObjectCompletion completion) override;
  void queryOwnGroupsWithBoarder(const std::optional<std::string>& border, int64_t pageSize,
                                 OneObjectCompletion completion) override;
  void queryOwnGroupsWithBoarderGroupType(const std::optional<std::string>& border, int64_t pageSize,
                                          int64_t groupType, OneObjectCompletion completion) override;
  void forbidMemberSpeakStatus(const std::string& groupId, const std::string& member, int64_t speakStatus,
                               TwoObjectCompletion completion) override;
  void ackJoinGroupRequest(const std::string& groupId, const std::string& member, int64_t ackType,
                           TwoObjectCompletion completion) override;
  void ackInviteJoinGroupRequest(const std::string& groupId, const std::string& invitor, int64_t ackType,
                                 OneObjectCompletion completion) override;
  void setGroupMessageOption(std::shared_ptr<QVGroupOption> option, OneObjectCompletion completion) override;
  void setGroupMemberRole(const std::string& groupId, const std::string& member, int64_t role,
                          TwoObjectCompletion completion) override;

  // The customer-service desk (QVMessageManager+Desk.cpp).
  void startConsultationWithOSAccount(const std::string& osAccount, int64_t queueType,
                                      OneObjectCompletion completion) override;
  void finishConsultation(ErrorCompletion completion) override;
  std::string sendToDeskMessage(const std::shared_ptr<QVMessage>& message, std::weak_ptr<QVProgressDelegate> progress,
                                DeskSendCompletion completion) override;
  std::string sendToUserMessage(const std::shared_ptr<QVMessage>& message, std::weak_ptr<QVProgressDelegate> progress,
                                DeskSendCompletion completion) override;
  void agentLoginWithAgentId(const std::string& agentId, int64_t serverCap, const std::string& queueType,
                             const foundation::Value& agentInfo, ErrorCompletion completion) override;
  void agentLogoutWithQueueType(int64_t queueType, ErrorCompletion completion) override;
  void agentReady(ErrorCompletion completion) override;
  void agentNotReady(ErrorCompletion completion) override;
  void agentQueryAgentInfo(const std::string& agentId, OneObjectCompletion completion) override;
  void agentQueryQueue(int64_t queueType, TwoObjectCompletion completion) override;
  void agentStartWithUser(const std::string& user, const std::string& data, OneObjectCompletion completion) override;
  void agentStopWithUser(const std::string& user, OneObjectCompletion completion) override;
  void agentRejectWithUser(const std::string& user, OneObjectCompletion completion) override;
  void agentStartWithUserWithAgentId(const std::string& user, const std::string& agentId, const std::string& type,
                                     OneObjectCompletion completion) override;
  void agentTransferUser(const std::string& user, const std::string& toAgentId, int64_t queueType,
                         OneObjectCompletion completion) override;
  void agentTransferQueueType(int64_t queueType, const std::string& user, OneObjectCompletion completion) override;
  void agentForceTransferUser(const std::string& user, const std::string& fromAgentId, const std::string& toAgentId,
                              OneObjectCompletion completion) override;
  void agentForceEndServerWithUser(const std::string& user, const std::string& agentId,
                                   OneObjectCompletion completion) override;
  void agentStartConfWithUser(const std::string& user, const std::string& agentId,
                              OneObjectCompletion completion) override;
  void agentJoinConfWithUser(const std::string& user, OneObjectCompletion completion) override;
  void agentForceJoinConfWithUser(const std::string& user, OneObjectCompletion completion) override;
  void agentExitConfWithUser(const std::string& user, OneObjectCompletion completion) override;
  void agentStartSessionTimerWithUser(const std::string& user, OneObjectCompletion completion) override;
  void agentEnterCallServiceWithUser(const std::string& user, const std::optional<std::string>& phone,
                                     OneObjectCompletion completion) override;
  void agentReservedForUserService(const std::string& user, const std::string& keyType, const std::string& keyWord,
                                   OneObjectCompletion completion) override;
  void agentCancelReservedForUserService(const std::string& user, const std::string& keyType,
                                         const std::string& keyWord, OneObjectCompletion completion) override;
  void agentManagerWithType(int64_t type, const std::string& agentId, const std::string& userAccount, int64_t ccsType,
                            const std::string& data, OneIntCompletion completion) override;
  // The desk requests the protocol does not name: an event with no account, one with a user,
  // and a desk message (event 3 to the desk, 53 to a user).
  void sendMcmMessageWithType(int64_t event, ErrorCompletion completion);
  void sendMcmMessageWithTypeAndUserAccount(int64_t event, const std::string& user, OneObjectCompletion completion);
  std::string sendMCMType(int64_t event, const std::shared_ptr<QVMessage>& message,
                          std::weak_ptr<QVProgressDelegate> progress, DeskSendCompletion completion);

  // Voice clips (QVMessageManager+Voice.cpp). Main thread.
  void startVoiceRecording(const std::shared_ptr<QVVoiceMessageBody>& body, VoiceCompletion completion) override;
  void stopVoiceRecording(VoiceCompletion completion) override;
  void playVoiceMessage(const std::shared_ptr<QVVoiceMessageBody>& body, PlayCompletion completion) override;
  bool stopPlayingVoiceMessage() override;
  void changeVoiceWithSoundConfig(const std::shared_ptr<QVSountTouchConfig>& config,
                                  SoundConfigCompletion completion) override;
  // The recording's time-out, its delayed results and the level reports.
  void onlyRecordingTimeOut(const std::shared_ptr<QVInnerSendMsg>& holder);
  void recordingTimeOut(const std::shared_ptr<QVInnerSendMsg>& holder);
  void stopRecordingDelayed(const std::shared_ptr<QVInnerSendMsg>& holder);
  void sendAmplitude();
  void audioPlayerDidFinishPlaying(const void* player, bool successfully);
  // The smoothed recording level last reported.
  double lowPassResults() const;

  // Downloads and deletion (QVMessageManager+Media.cpp).
  void downloadMediaMessage(const std::shared_ptr<QVMessage>& message, std::weak_ptr<QVProgressDelegate> progress,
                            SendCompletion completion) override;
  void downloadThumbnailMessage(const std::shared_ptr<QVMessage>& message, std::weak_ptr<QVProgressDelegate> progress,
                                SendCompletion completion) override;
  void deleteMessage(const std::shared_ptr<QVMessage>& message, SendCompletion completion) override;

 private:
  // A pending record for a request about a message: argv1 the message, the completion getting
  // the message back, and the progress delegate of a transfer.
  static std::shared_ptr<QVCallBackBlock> messageRecord(const std::shared_ptr<QVMessage>& message,
                                                        SendCompletion completion,
                                                        std::weak_ptr<QVProgressDelegate> progress = {});
  // What chat and desk sends start with: a time-based id, the sender and "sending"; then the
  // login and receiver checks, whose refusal it returns.
  std::optional<QVError> beginSend(const std::shared_ptr<QVMessage>& message);
  // Ends a refused send: the message fails 0.5 s later, completion or not (a message left
  // "sending" for good would never be offered for a resend). The message's id.
  std::string failSend(const std::shared_ptr<QVMessage>& message, const SendCompletion& completion, QVError error,
                       bool withMessage = true);
  // Uploads a media message's file through the core (chat kind 1, desk kinds 2 and 3); on
  // acceptance keeps its record when a completion is given and sets the accepted id. The core's
  // code (0 when accepted) and the sequence number.
  int uploadMessageFile(const std::shared_ptr<QVMessage>& message, const QVFileMessageBody& file, int64_t wireType,
                        const std::string& userData, int32_t uploadKind, std::weak_ptr<QVProgressDelegate> progress,
                        const SendCompletion& completion, uint32_t& clientNo);
  // The recorder, player and timers of voice clips, made on first use.
  QVMessageVoice& voice();

  mutable std::mutex senderLock_;  // guards senderName_
  std::string senderName_;
  std::shared_ptr<QVMessageVoice> voice_;
};

// The VoIP and meeting managers: QVVoIPManagerImplement.h, QVMeetingManagerImplement.h.

#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVManagers.h"

// The meeting manager: voice, video and interphone meetings through the core. Main thread.
// Requests the server answers wait in QVShareData's pending requests; a join is a call of the
// core, whose events finish it (QVDevice+Calls).
class QVMeetingManagerImplement : public QVManagerImplement, public QVMeetingManager {
  FOUNDATION_CLASS(QVMeetingManagerImplement)

 public:
  using QVManagerImplement::QVManagerImplement;

  // Nickname of the join's user data; no operation of the client sets it.
  const std::string& userName() const { return userName_; }
  void setUserName(std::string name) { userName_ = std::move(name); }
  // The call id of the meeting call the last join started.
  const std::string& curCallingMeetingId() const { return curCallingMeetingId_; }
  // Plain texts kept for the app; no operation reads them.
  const std::string& strCapability() const { return strCapability_; }
  void setStrCapability(std::string text) { strCapability_ = std::move(text); }
  const std::string& krtValidate() const { return krtValidate_; }
  void setKrtValidate(std::string text) { krtValidate_ = std::move(text); }
  const std::string& lastTimeStr() const { return lastTimeStr_; }
  void setLastTimeStr(std::string text) { lastTimeStr_ = std::move(text); }

  // The meeting id a member-video request names: ids of 30 or more characters by their 16
  // characters from index 14, ids of 22 to 29 by their 8 from index 14, others whole.
  static std::string shortMeetingId(const std::string& meetingNo);
  // The member as a member-video request names it: with the application prefix and "$" in
  // front, unless it is a number of the service that carries the prefix already. Without a
  // known prefix the account goes as it is.
  static std::string memberVideoAccount(const std::string& account, const std::string& appPrefix);
  // The members text of an invitation.
  static std::string invitationMembers(const std::vector<std::string>& members, bool isLandingCall);

  void createMultMeetingByType(std::shared_ptr<QVCreateMeetingParams> params, Completion completion) override;
  void queryMeetingMembersByMeetingType(int64_t type, const std::string& number, Completion completion) override;
  void removeMemberFromMultMeetingByMeetingType(int64_t type, const std::string& number,
                                                std::shared_ptr<QVVoIPAccount> member, Completion completion) override;
  void deleteMultMeetingByMeetingType(int64_t type, const std::string& number, Completion completion) override;
  void listAllMultMeetingsByMeetingType(int64_t type, const std::string& keywords, Completion completion) override;
  void inviteMembersJoinMultiMediaMeeting(const std::string& number, bool isLandingCall,
                                          const std::optional<std::vector<std::string>>& members,
                                          Completion completion) override;
  void inviteMembersJoinToVoiceMeeting(const std::string& number, bool isLandingCall,
                                       const std::optional<std::vector<std::string>>& members,
                                       Completion completion) override;
  void inviteMembersJoinMultiMediaMeetingAndSDKUserData(const std::string& number, bool isLandingCall,
                                                        const std::optional<std::vector<std::string>>& members,
                                                        const std::string& sdkUserData,
                                                        const std::string& serviceUserData,
                                                        Completion completion) override;
  void createInterphoneMeetingWithMembers(const std::optional<std::vector<std::string>>& members,
                                          Completion completion) override;
  void controlMicInInterphoneMeeting(const std::string& interphoneId, Completion completion) override;
  void releaseMicInInterphoneMeeting(const std::string& interphoneId, Completion completion) override;
  void publishSelfVideoFrameInVideoMeeting(const std::string& number, Completion completion) override;
  void cancelPublishSelfVideoFrameInVideoMeeting(const std::string& number, Completion completion) override;
  void joinMeeting(const std::string& number, int64_t type, const std::string& password,
                   Completion completion) override;
  void joinMeetingAndIsKey(const std::string& number, int64_t type, const std::string& password, bool isKey,
                           Completion completion) override;
  bool exitMeeting() override;
  void requestMemberVideoWithAccount(const std::string& account, void* displayView, const std::string& meetingNo,
                                     const std::optional<std::string>& password, int64_t port,
                                     MemberVideoCompletion completion) override;
  void cancelMemberVideoWithAccount(const std::string& account, const std::string& meetingNo,
                                    const std::optional<std::string>& password,
                                    MemberVideoCompletion completion) override;
  int64_t setVideoConferenceAddr(const std::string& address) override;

 private:
  // A failed check: code 170002 with `text`, to the completion 0.5 s later.
  void refuseCheck(const Completion& completion, const char* text, std::any object);
  // The end of a request: the pending record when the core took it with a sequence number,
  // else its refusal (with `refusalObject`) 0.5 s later.
  void keepOrRefuse(int result, uint32_t clientNo, const Completion& completion, std::any argv1,
                    std::any refusalObject);
  void interphoneMic(bool take, const std::string& interphoneId, Completion completion);
  void publish(bool on, const std::string& number, Completion completion);
  void memberVideo(int kind, const std::string& account, void* displayView, const std::string& meetingNo,
                   const std::optional<std::string>& password, int64_t port, MemberVideoCompletion completion);

  std::string userName_;
  std::string curCallingMeetingId_;
  std::string strCapability_;
  std::string krtValidate_;
  std::string lastTimeStr_;
};

// The meeting password as it is sent: "" for none, else enciphered under the client's key.
std::string qvMeetingPasswordText(const std::string& password);

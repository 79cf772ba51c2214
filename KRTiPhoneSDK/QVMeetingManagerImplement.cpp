// Meeting requests, joining and leaving.

#include "KRTiPhoneSDK/QVMeetingManagerImplement.h"

#include "KRTiPhoneSDK/QVCallerData.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVDeviceSettings.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"
#include "platform/foundation/json.h"
#include "servicecore/source/KRTClient.h"

namespace {

constexpr int32_t kJoinUserDataType = 2;
constexpr int32_t kMeetingVideoCall = 1;
constexpr int32_t kMeetingVoiceCall = 0;

}  // namespace

// An empty password stays empty instead of being encoded, so "no password" reaches the core as an
// empty text. Creating and joining a meeting both encode through here with the same settings key,
// which is what lets the two texts agree; changing one path alone would break that. Member video
// requests do not use it.
std::string qvMeetingPasswordText(const std::string& password) {
  if (password.empty()) return {};
  return QVShareData::tolv_encodedData(password, QVDeviceSettings::current()->meetingPasswordKey);
}

// Cuts the short number out of a long one by position. With 30 or more characters it takes the 16
// at indexes 14 to 29, with 22 to 29 characters the 8 at indexes 14 to 21, so
// "12345678901234ABCDEFGH" gives "ABCDEFGH". The longer case must be tested first, since it also
// meets the second condition. Anything under 22 characters comes back unchanged, which memberVideo
// uses to tell that nothing was cut.
std::string QVMeetingManagerImplement::shortMeetingId(const std::string& meetingNo) {
  if (meetingNo.size() >= 30) return meetingNo.substr(14, 16);
  if (meetingNo.size() >= 22) return meetingNo.substr(14, 8);
  return meetingNo;
}

// Qualifies an account with the app's prefix: "bob" under the prefix "app1" becomes "app1$bob".
// Without a prefix the account goes as it is. It is also left alone when it both looks like a VoIP
// number and already starts with the prefix; either condition alone is not enough.
std::string QVMeetingManagerImplement::memberVideoAccount(const std::string& account, const std::string& appPrefix) {
  if (appPrefix.empty()) return account;
  if (qvLooksLikeVoIPNumber(account) && account.rfind(appPrefix, 0) == 0) return account;
  return appPrefix + "$" + account;
}

// Builds the member list of an invitation as JSON. The landing flag is inverted on the way: a
// landing call writes "isvoip" 0, any other 1. One flag covers the whole list, so member "1001"
// without landing becomes an object with "useracc" "1001" and "isvoip" 1 inside the "members"
// array.
std::string QVMeetingManagerImplement::invitationMembers(const std::vector<std::string>& members, bool isLandingCall) {
  foundation::Value list = foundation::Value::array();
  for (const std::string& member : members) list.push_back({{"useracc", member}, {"isvoip", isLandingCall ? 0 : 1}});
  return foundation::Value{{"members", std::move(list)}}.dump();
}

// Reports a failed argument check before anything has gone to the core. The completion and the
// object are copied into the delayed task, because the caller has returned by the time it runs.
// Without a completion the failure is silent.
void QVMeetingManagerImplement::refuseCheck(const Completion& completion, const char* text, std::any object) {
  if (!completion) return;
  QVError error = QVError::errorWithCode(kQVErrorEmptyValue);
  error.setErrorDescription(text);
  performBolockDelayOnCurThread([completion, error, object = std::move(object)] { completion(error, object); });
}

// Common ending of the requests that the core numbers. An accepted request, with result 0 and a
// nonzero number, files its completion under that number for the answer to find; everything else
// is reported as a refusal with the core's result code. argv1 is context kept with the filed
// record, while refusalObject goes only to a refused completion. Without a completion nothing is
// filed.
void QVMeetingManagerImplement::keepOrRefuse(int result, uint32_t clientNo, const Completion& completion,
                                             std::any argv1, std::any refusalObject) {
  if (!completion) return;
  if (result == 0 && clientNo != 0) {
    auto record = std::make_shared<QVCallBackBlock>();
    record->argv1 = std::move(argv1);
    record->setOneObjectCompletion(completion);
    QVShareData::sharedInstance()->setCallback(std::move(record), clientNo);
    return;
  }
  performBolockDelayOnCurThread([completion, result, object = std::move(refusalObject)] {
    completion(QVError::errorWithCode(result), object);
  });
}

void QVMeetingManagerImplement::createMultMeetingByType(std::shared_ptr<QVCreateMeetingParams> params,
                                                        Completion completion) {
  if (!params || params->meetingName.empty()) return refuseCheck(completion, "会议名称为空", {});
  // The defaults are written into the caller's own object, and only after the name check, so
  // refused parameters stay untouched. The same object is then filed with the request.
  if (params->meetingType == 0) params->meetingType = kQVMeetingVoice;
  if (params->voiceMod == 0) params->voiceMod = 1;
  const std::string password = qvMeetingPasswordText(params->meetingPwd);
  uint32_t clientNo = 0;
  const int result = KRTClient::createMultimediaMeeting(
      &clientNo, static_cast<int32_t>(params->meetingType), params->meetingName.c_str(), password.c_str(),
      params->keywords.c_str(), static_cast<int32_t>(params->voiceMod), static_cast<int32_t>(params->square),
      params->autoClose, params->autoDelete);
  keepOrRefuse(result, clientNo, completion, params, {});
}

void QVMeetingManagerImplement::queryMeetingMembersByMeetingType(int64_t type, const std::string& number,
                                                                 Completion completion) {
  if (number.empty()) return refuseCheck(completion, "会议id参数为空", {});
  uint32_t clientNo = 0;
  const int result = KRTClient::queryMeetingMembers(&clientNo, static_cast<int32_t>(type), number.c_str());
  // The type is filed as int64_t, and std::any gives a value back only under its exact type, so
  // whoever reads it must cast to int64_t and not to int.
  keepOrRefuse(result, clientNo, completion, type, {});
}

void QVMeetingManagerImplement::removeMemberFromMultMeetingByMeetingType(int64_t type, const std::string& number,
                                                                         std::shared_ptr<QVVoIPAccount> member,
                                                                         Completion completion) {
  if (number.empty()) return refuseCheck(completion, "会议id参数为空", {});
  // The null test has to come first, as the account is read through the pointer.
  if (!member || member->account().empty()) return refuseCheck(completion, "成员账号参数为空", {});
  uint32_t clientNo = 0;
  const int result = KRTClient::deleteMemberMultimediaMeeting(&clientNo, static_cast<int32_t>(type), number.c_str(),
                                                              member->account().c_str(), member->isVoIP());
  keepOrRefuse(result, clientNo, completion, member, member);
}

void QVMeetingManagerImplement::deleteMultMeetingByMeetingType(int64_t type, const std::string& number,
                                                               Completion completion) {
  // The refusal echoes the number, here an empty std::string, rather than an empty any. A
  // completion of this request can therefore cast the object to std::string in a failed check and
  // in a refusal alike.
  if (number.empty()) return refuseCheck(completion, "会议id为空", number);
  uint32_t clientNo = 0;
  const int result = KRTClient::dismissMultimediaMeeting(&clientNo, static_cast<int32_t>(type), number.c_str());
  keepOrRefuse(result, clientNo, completion, number, number);
}

void QVMeetingManagerImplement::listAllMultMeetingsByMeetingType(int64_t type, const std::string& keywords,
                                                                 Completion completion) {
  // No argument is checked here: empty keywords go to the core as they are.
  uint32_t clientNo = 0;
  const int result = KRTClient::queryMultimediaMeetings(&clientNo, static_cast<int32_t>(type), keywords.c_str());
  keepOrRefuse(result, clientNo, completion, type, {});
}

void QVMeetingManagerImplement::inviteMembersJoinMultiMediaMeeting(
    const std::string& number, bool isLandingCall, const std::optional<std::vector<std::string>>& members,
    Completion completion) {
  inviteMembersJoinMultiMediaMeetingAndSDKUserData(number, isLandingCall, members, {}, {}, std::move(completion));
}

void QVMeetingManagerImplement::inviteMembersJoinToVoiceMeeting(
    const std::string& number, bool isLandingCall, const std::optional<std::vector<std::string>>& members,
    Completion completion) {
  inviteMembersJoinMultiMediaMeetingAndSDKUserData(number, isLandingCall, members, {}, {}, std::move(completion));
}

// The invitation goes without user data: the two texts are taken and not sent.
void QVMeetingManagerImplement::inviteMembersJoinMultiMediaMeetingAndSDKUserData(
    const std::string& number, bool isLandingCall, const std::optional<std::vector<std::string>>& members,
    const std::string& /*sdkUserData*/, const std::string& /*serviceUserData*/, Completion completion) {
  if (number.empty()) return refuseCheck(completion, "会议id为空", number);
  // A missing list and an empty one are refused alike, so the list may be dereferenced below.
  if (!members || members->empty()) return refuseCheck(completion, "邀请成员为空", number);
  const std::string json = invitationMembers(*members, isLandingCall);
  uint32_t clientNo = 0;
  const int result =
      KRTClient::inviteJoinMultimediaMeeting(&clientNo, number.c_str(), json.c_str(), true, true, nullptr);
  keepOrRefuse(result, clientNo, completion, number, number);
}

void QVMeetingManagerImplement::createInterphoneMeetingWithMembers(
    const std::optional<std::vector<std::string>>& members, Completion completion) {
  if (!members || members->empty()) return refuseCheck(completion, "成员为空", {});
  // The array only borrows the members' character pointers. That holds because the caller's
  // strings outlive the call to the core; the list must not be changed or copied to a temporary in
  // between.
  std::vector<const char*> texts;
  for (const std::string& member : *members) texts.push_back(member.c_str());
  uint32_t clientNo = 0;
  const int result =
      KRTClient::createInterphoneMeeting(&clientNo, texts.data(), static_cast<int32_t>(texts.size()));
  keepOrRefuse(result, clientNo, completion, {}, {});
}

// Taking and releasing the microphone differ only in the flag handed to the core, so both share
// this check and ending.
void QVMeetingManagerImplement::interphoneMic(bool take, const std::string& interphoneId, Completion completion) {
  if (interphoneId.empty()) return refuseCheck(completion, "会议名称为空", {});
  uint32_t clientNo = 0;
  const int result = KRTClient::controlInterphoneMic(&clientNo, take, interphoneId.c_str());
  keepOrRefuse(result, clientNo, completion, {}, {});
}

void QVMeetingManagerImplement::controlMicInInterphoneMeeting(const std::string& interphoneId, Completion completion) {
  interphoneMic(true, interphoneId, std::move(completion));
}

void QVMeetingManagerImplement::releaseMicInInterphoneMeeting(const std::string& interphoneId, Completion completion) {
  interphoneMic(false, interphoneId, std::move(completion));
}

void QVMeetingManagerImplement::publish(bool on, const std::string& number, Completion completion) {
  if (number.empty()) return refuseCheck(completion, "会议id为空", number);
  uint32_t clientNo = 0;
  const int result = on ? KRTClient::publishVideo(&clientNo, number.c_str())
                        : KRTClient::unpublishVideo(&clientNo, number.c_str());
  keepOrRefuse(result, clientNo, completion, number, number);
}

void QVMeetingManagerImplement::publishSelfVideoFrameInVideoMeeting(const std::string& number, Completion completion) {
  publish(true, number, std::move(completion));
}

void QVMeetingManagerImplement::cancelPublishSelfVideoFrameInVideoMeeting(const std::string& number,
                                                                          Completion completion) {
  publish(false, number, std::move(completion));
}

void QVMeetingManagerImplement::joinMeeting(const std::string& number, int64_t type, const std::string& password,
                                            Completion completion) {
  // A plain join counts the password as one to be encoded.
  joinMeetingAndIsKey(number, type, password, true, std::move(completion));
}

// Joins by placing a call. The line is claimed first, the user data is set, the number is dialled,
// and the call is then registered under its call id, not under a request number as the other
// requests are. The completion waits in that entry; only refusals are reported from here.
void QVMeetingManagerImplement::joinMeetingAndIsKey(const std::string& number, int64_t type,
                                                    const std::string& password, bool isKey, Completion completion) {
  if (number.empty()) return refuseCheck(completion, "会议id参数为空", number);
  const auto registry = QVShareData::sharedInstance();
  // One call or meeting at a time: a busy line refuses the join before any shared state has been
  // changed.
  if (registry->runningType() != kQVRunningNothing) {
    if (completion) {
      performBolockDelayOnCurThread(
          [completion, number] { completion(QVError(kQVErrorLineBusy, "本地线路忙!"), std::any(number)); });
    }
    return;
  }
  // From here on the line is taken. An exit that leaves no call behind has to set it back to
  // nothing, or the next join is refused as busy.
  registry->setRunningType(kQVRunningMeeting);
  // Only the video type dials a video call; every other type goes out as a voice call.
  const int32_t callType = type == kQVMeetingVideo ? kMeetingVideoCall : kMeetingVoiceCall;
  std::string dialled = number;
  if (type == kQVMeetingVoice || type == kQVMeetingVideo) {
    // memberVideo records the full number behind a short one in this same registry. If a
    // 22-character meeting number was cut to 8 there, joining with those 8 characters can dial the
    // full number. An empty result means none is known, and the number is dialled as given.
    const std::string full = registry->longMeetingId(number);
    if (!full.empty()) dialled = full;
  }
  // Without isKey the password is left out altogether, not sent in plain form.
  const std::string passwordText = isKey ? qvMeetingPasswordText(password) : std::string();
  // This must come before makeCall, which takes no password or name of its own.
  KRTClient::setUserData(kJoinUserDataType, qvMeetingJoinUserData(userName_, passwordText).c_str());
  const char* callIdOut = nullptr;
  const int result = KRTClient::makeCall(&callIdOut, callType, dialled.c_str());
  // A null call id counts as a failure even with result 0, because a std::string cannot be built
  // from a null pointer.
  if (result != 0 || !callIdOut) {
    registry->setRunningType(kQVRunningNothing);
    if (completion) {
      performBolockDelayOnCurThread(
          [completion, number, result] { completion(QVError::errorWithCode(result), std::any(number)); });
    }
    return;
  }
  // Keeps a copy of the id, as exitMeeting takes no argument and finds the call to release through
  // this member.
  curCallingMeetingId_ = callIdOut;
  auto call = std::make_shared<VoIPCall>();
  call->callID = curCallingMeetingId_;
  call->callDirect = 0;
  call->callType = callType;
  call->callStatus = kVoIPCallProceeding;
  // The call shows the number the caller passed, which may be shorter than the one dialled.
  call->callee = number;
  auto entry = std::make_shared<QVCallBackBlock>();
  entry->argv1 = std::move(call);
  entry->argv2 = kQVCallEntryMeeting;
  entry->argv3 = type;
  entry->setOneObjectCompletion(std::move(completion));
  // Registered even without a completion, unlike in keepOrRefuse, since the entry also holds the
  // call itself.
  registry->setVoIPCallBack(std::move(entry), curCallingMeetingId_);
}

// Leaves whatever meeting is current and returns true whether or not there was one. The speaker is
// switched off only while the facade and its VoIP manager exist.
bool QVMeetingManagerImplement::exitMeeting() {
  KRTClient::releaseVideoConference();
  QVShareData::enterVoipCallFlow(false);
  if (const auto facade = device(); facade && facade->VoIPManagerImp()) facade->VoIPManagerImp()->enableLoudsSpeaker(false);
  const auto registry = QVShareData::sharedInstance();
  // The stored id is not cleared on leaving, so this lookup decides whether there is a call to
  // release.
  if (const auto call = QVVoIPManagerImplement::registeredCall(curCallingMeetingId_)) {
    KRTClient::releaseCall(call->callID.c_str(), 0);
  }
  // Frees the line, so that joinMeetingAndIsKey accepts the next meeting.
  registry->setRunningType(kQVRunningNothing);
  return true;
}

// Shared path of requesting and cancelling a member's video; kind picks the core call, the checks
// and the slot the completion is filed in.
void QVMeetingManagerImplement::memberVideo(int kind, const std::string& account, void* displayView,
                                            const std::string& meetingNo, const std::optional<std::string>& password,
                                            int64_t port, MemberVideoCompletion completion) {
  auto refuse = [this, &completion, &meetingNo](QVError error, const std::string& member) {
    if (!completion) return;
    // The lambda holds the completion and number by reference, so they are copied into the delayed
    // task, which runs after this method has returned.
    performBolockDelayOnCurThread([completion, error, meetingNo, member] {
      completion(error, std::any(meetingNo), std::any(member));
    });
  };
  auto check = [](const char* text) {
    QVError error = QVError::errorWithCode(kQVErrorEmptyValue);
    error.setErrorDescription(text);
    return error;
  };
  const bool request = kind == kQVMemberVideoRequest;
  if (meetingNo.empty()) return refuse(check("会议id为空"), account);
  if (account.empty()) return refuse(check("成员账号为空"), account);
  // The view and port matter only for a request; a cancel passes null and 0 and must get past
  // these two checks.
  if (request && !displayView) return refuse(check("显示UIView为空"), account);
  if (request && port <= 0) return refuse(check("视频端口为空"), account);

  const auto registry = QVShareData::sharedInstance();
  // The password goes to the core as given, without the encoding used for joining.
  const std::string passwordText = password.value_or("");
  const std::string member = memberVideoAccount(account, registry->appPrefix());
  const std::string shortId = shortMeetingId(meetingNo);
  // The core gets the short number, so the full one is recorded here for a later join. A number
  // that was not cut needs no entry.
  if (shortId != meetingNo) registry->setLongMeetingId(shortId, meetingNo);
  const int result =
      request ? KRTClient::requestMemberVideo(shortId.c_str(), passwordText.c_str(), member.c_str(), displayView,
                                              static_cast<int32_t>(port))
              : KRTClient::stopMemberVideo(shortId.c_str(), passwordText.c_str(), member.c_str());
  // A refusal of the core names the member in its prefixed form, such as "app1$bob", while the
  // failed checks above name the account as the caller wrote it.
  if (result != 0) return refuse(QVError::errorWithCode(result), member);
  if (!completion) return;
  auto record = std::make_shared<QVCallBackBlock>();
  record->setTwoObjectCompletion(std::move(completion));
  // These core calls give out no request number, so the record is filed by kind, and requests of
  // one kind share the same key.
  registry->setMemberVideoCallBack(std::move(record), kind);
}

void QVMeetingManagerImplement::requestMemberVideoWithAccount(const std::string& account, void* displayView,
                                                              const std::string& meetingNo,
                                                              const std::optional<std::string>& password,
                                                              int64_t port, MemberVideoCompletion completion) {
  memberVideo(kQVMemberVideoRequest, account, displayView, meetingNo, password, port, std::move(completion));
}

void QVMeetingManagerImplement::cancelMemberVideoWithAccount(const std::string& account, const std::string& meetingNo,
                                                             const std::optional<std::string>& password,
                                                             MemberVideoCompletion completion) {
  memberVideo(kQVMemberVideoCancel, account, nullptr, meetingNo, password, 0, std::move(completion));
}

int64_t QVMeetingManagerImplement::setVideoConferenceAddr(const std::string& address) {
  return KRTClient::setVideoConferenceAddr(address.c_str());
}

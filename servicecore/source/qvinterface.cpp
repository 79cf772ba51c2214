#include "servicecore/source/qvinterface.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "servicecore/source/QVprotobuf/meeting/InterphoneRequests.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingQueryRequests.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_link.h"

namespace {

// The last call id handed out by makeCall: 64 characters and a terminator, so that an id of the
// full length still ends.
char callIdBuffer[65];

}  // namespace

int qvcore_login(QVCore* core, uint32_t* clientNo, const char* userName, const char* token,
                 const char* appId, int32_t device, const char* imei, int32_t networkType,
                 int32_t mode, int32_t authType, const char* timestamp) {
  // In progress before it is queued: over a fast link the answer can be handled before
  // Asynlogin returns, and its state must not be overwritten by this one.
  const int32_t before = core->m_authState.exchange(kAuthLoginSent);
  const int result = core->m_serviceManage->Asynlogin(
      clientNo, userName, token, appId, static_cast<uint32_t>(authType),
      static_cast<uint32_t>(device), true, imei, static_cast<uint32_t>(networkType),
      static_cast<uint32_t>(mode), timestamp);
  if (result != 0) {
    int32_t sent = kAuthLoginSent;
    core->m_authState.compare_exchange_strong(sent, before);
  }
  return result;
}

int qvcore_logout(QVCore* core, uint32_t* clientNo) {
  core->m_callStateMachine->ReleaseAllCalls();
  return core->m_serviceManage->Asynlogout(clientNo);
}

int qvcore_reportDeviceToken(QVCore* core, uint32_t* clientNo, const char* token) {
  return core->m_serviceManage->AsynReportDeviceToken(clientNo, token);
}
int qvcore_setPersonInfo(QVCore* core, uint32_t* clientNo, const char* nickName, int32_t sex,
                         const char* birth, const char* sign) {
  return core->m_serviceManage->AsynSetPersonInfo(clientNo, nickName, sex, birth, sign);
}
int qvcore_getPersonInfo(QVCore* core, uint32_t* clientNo, const char* account) {
  return core->m_serviceManage->AsynGetPersonInfo(clientNo, account);
}
int qvcore_getUserState(QVCore* core, uint32_t* clientNo, const char* const* accounts,
                        int32_t count) {
  return core->m_serviceManage->AsynGetUserState(clientNo, accounts, count);
}
int qvcore_getOnlineMultiDevice(QVCore* core, uint32_t* clientNo) {
  return core->m_serviceManage->AsynMultiDeviceOnline(clientNo);
}
int qvcore_makeCallback(QVCore* core, uint32_t* clientNo, const char* caller, const char* called,
                        const char* srcSerNum, const char* destSerNum) {
  return core->m_serviceManage->AsynCallBackAction(clientNo, caller, called, srcSerNum,
                                                   destSerNum);
}
int qvcore_queryOfflineCall(QVCore* core, uint32_t* clientNo, const char* callId) {
  return core->m_serviceManage->AsynQueryOfflineCall(clientNo, callId);
}

int qvcore_uploadUserDeviceDetail(QVCore* core, uint32_t* clientNo, const char* companyId,
                                  const char* companyPwd, const char* device, const char* mac,
                                  const char* imsi, const char* phoneNumber,
                                  const char* pushToken, int32_t latitude, int32_t longitude) {
  return core->m_fileClient->AsynUploadUserDeviceDetail(clientNo, companyId, companyPwd, device,
                                                        mac, imsi, phoneNumber, pushToken,
                                                        latitude, longitude);
}

int qvcore_sendTextMessage(QVCore* core, uint32_t* clientNo, int32_t type, const char* receiver,
                           const char* text, const char* userData) {
  return core->m_serviceManage->AsyncSendMessage(clientNo, type, text, receiver, userData);
}
int qvcore_sendMcmMessage(QVCore* core, uint32_t* clientNo, int32_t event, const char* account,
                          const char* content, const char* userData, const char* msgJsonData,
                          const char* options, const char* customData) {
  return core->m_serviceManage->AsynSendMcmMessage(clientNo, event, account, content, userData,
                                                   msgJsonData, options, customData);
}
int qvcore_syncMessage(QVCore* core, uint32_t* clientNo, const char* version) {
  return core->m_serviceManage->AsynSyncMessage(clientNo, version);
}
int qvcore_deleteReadMessage(QVCore* core, uint32_t* clientNo, const char* msgId) {
  return core->m_serviceManage->AsynDeleteReadMsg(clientNo, msgId, nullptr);
}
int qvcore_confirmPushMessageVer(QVCore* core, uint32_t* clientNo, uint64_t version) {
  return core->m_serviceManage->AsynConfirmPushMessageVer(clientNo, version);
}

int qvcore_createGroup(QVCore* core, uint32_t* clientNo, const char* name, int32_t type,
                       const char* province, const char* city, int32_t scope,
                       const char* declared, int32_t permission, int32_t dismissCode,
                       const char* remark, bool discuss) {
  return core->m_serviceManage->AsynCreateGroup(clientNo, name, type, province, city, scope,
                                                declared, permission, dismissCode, remark,
                                                discuss);
}
int qvcore_dismissGroup(QVCore* core, uint32_t* clientNo, const char* groupId) {
  return core->m_serviceManage->AsynDismissGroup(clientNo, groupId);
}
int qvcore_quitGroup(QVCore* core, uint32_t* clientNo, const char* groupId) {
  return core->m_serviceManage->AsynQuitGroup(clientNo, groupId);
}
int qvcore_joinGroup(QVCore* core, uint32_t* clientNo, const char* groupId, const char* reason) {
  return core->m_serviceManage->AsynJoinGroup(clientNo, groupId, reason);
}
int qvcore_confirmJoinGroup(QVCore* core, uint32_t* clientNo, const char* groupId,
                            const char* member, int32_t answer) {
  return core->m_serviceManage->AsynConfirmJoinGroup(clientNo, groupId, member, answer);
}
int qvcore_inviteJoinGroup(QVCore* core, uint32_t* clientNo, const char* groupId,
                           const char* reason, const char* const* members, int32_t count,
                           int32_t flag) {
  return core->m_serviceManage->AsynInviteJoinGroup(clientNo, groupId, reason, members, count,
                                                    flag);
}
int qvcore_confirmInviteJoinGroup(QVCore* core, uint32_t* clientNo, const char* groupId,
                                  const char* invitor, int32_t answer) {
  return core->m_serviceManage->AsynConfirmInviteJoinGroup(clientNo, groupId, invitor, answer);
}
int qvcore_queryOwnGroups(QVCore* core, uint32_t* clientNo, const char* borderGroupId,
                          int32_t pageSize, int32_t flag) {
  return core->m_serviceManage->AsynGetOwnerGroups(clientNo, borderGroupId, pageSize, flag);
}
int qvcore_getGroupDetail(QVCore* core, uint32_t* clientNo, const char* groupId) {
  return core->m_serviceManage->AsynGetGroupDetail(clientNo, groupId);
}
int qvcore_modifyGroup(QVCore* core, uint32_t* clientNo, const char* groupId, const char* name,
                       int32_t type, const char* province, const char* city, int32_t scope,
                       const char* declared, int32_t permission, const char* remark) {
  return core->m_serviceManage->AsynModifyGroup(clientNo, groupId, name, type, province, city,
                                                scope, declared, permission, remark);
}
int qvcore_searchPublicGroups(QVCore* core, uint32_t* clientNo, int32_t searchType,
                              const char* keywords) {
  return core->m_serviceManage->AsynSearchGroups(clientNo, searchType, keywords);
}
int qvcore_queryGroupMembers(QVCore* core, uint32_t* clientNo, const char* groupId,
                             const char* borderMember, int32_t pageSize) {
  return core->m_serviceManage->AsynGetGroupMembers(clientNo, groupId, borderMember, pageSize);
}
int qvcore_deleteGroupMember(QVCore* core, uint32_t* clientNo, const char* groupId,
                             const char* member) {
  return core->m_serviceManage->AsynDeleteGroupMember(clientNo, groupId, member);
}
int qvcore_queryGroupMemberCard(QVCore* core, uint32_t* clientNo, const char* groupId,
                                const char* member) {
  return core->m_serviceManage->AsynQueryGroupMemberCard(clientNo, groupId, member);
}
int qvcore_modifyMemberCard(QVCore* core, uint32_t* clientNo, const char* member,
                            const char* display, const char* tel, const char* mail,
                            const char* remark, const char* groupId) {
  return core->m_serviceManage->AsynModifyMemberCard(clientNo, member, display, tel, mail, remark,
                                                     groupId);
}
int qvcore_forbidMemberSpeak(QVCore* core, uint32_t* clientNo, const char* groupId,
                             const char* member, int32_t speakStatus) {
  return core->m_serviceManage->AsynForbidMemberSpeak(clientNo, groupId, member, speakStatus);
}
int qvcore_setGroupMessageRule(QVCore* core, uint32_t* clientNo, const char* groupId,
                               int32_t notice, int32_t push) {
  return core->m_serviceManage->AsynSetGroupMessageRule(clientNo, groupId, notice, push);
}
int qvcore_setGroupMemberRole(QVCore* core, uint32_t* clientNo, const char* groupId,
                              const char* member, int32_t role) {
  return core->m_serviceManage->AsynSetGroupMemberRole(clientNo, groupId, member, role);
}

int qvcore_createMultimediaMeeting(QVCore* core, uint32_t* clientNo, int32_t meetingType,
                                   const char* meetingName, const char* password,
                                   const char* keywords, int32_t voiceMode, int32_t square,
                                   bool autoClose, bool autoDelete) {
  return core->m_serviceManage->AsynCreateMultimediaMeeting(
      clientNo, meetingType, meetingName, password, keywords, voiceMode, square, autoClose,
      autoDelete);
}
int qvcore_queryMeetingMembers(QVCore* core, uint32_t* clientNo, int32_t meetingType,
                               const char* meetingNo) {
  if (meetingType == qvproto::kInterphoneMeetingType) {
    return core->m_serviceManage->AsynQueryInterphoneMembers(clientNo, meetingNo);
  }
  return core->m_serviceManage->AsynQueryMultiMeetingMembers(clientNo, meetingType, meetingNo);
}
int qvcore_dismissMultimediaMeeting(QVCore* core, uint32_t* clientNo, int32_t meetingType,
                                    const char* meetingNo) {
  return core->m_serviceManage->AsynDismissMultimediaMeeting(clientNo, meetingType, meetingNo);
}
int qvcore_queryMultimediaMeetings(QVCore* core, uint32_t* clientNo, int32_t meetingType,
                                   const char* keywords) {
  return core->m_serviceManage->AsynQueryMultiMediaMeetings(clientNo, meetingType, keywords);
}
int qvcore_inviteJoinMultimediaMeeting(QVCore* core, uint32_t* clientNo, const char* meetingNo,
                                       const char* membersJson, bool first, bool second,
                                       const char* userData) {
  return core->m_serviceManage->AsynInviteJoinChatRoom(clientNo, meetingNo, membersJson, first,
                                                       second, userData);
}
int qvcore_deleteMemberMultimediaMeeting(QVCore* core, uint32_t* clientNo, int32_t meetingType,
                                         const char* meetingNo, const char* member, bool isVoip) {
  return core->m_serviceManage->AsynDeleteMultimediaMeetingMember(clientNo, meetingType,
                                                                  meetingNo, member, isVoip);
}
int qvcore_createInterphoneMeeting(QVCore* core, uint32_t* clientNo, const char* const* members,
                                   int32_t count) {
  return core->m_serviceManage->AsynCreateInterphone(clientNo, members, count);
}
int qvcore_controlInterphoneMic(QVCore* core, uint32_t* clientNo, bool take,
                                const char* interphoneId) {
  return core->m_serviceManage->AsynControlInterphoneMic(clientNo, take, interphoneId);
}
int qvcore_publishVideo(QVCore* core, uint32_t* clientNo, const char* meetingNo) {
  return core->m_serviceManage->AsynPublishVideo(clientNo, meetingNo, qvproto::kPublishVideoType);
}
int qvcore_unpublishVideo(QVCore* core, uint32_t* clientNo, const char* meetingNo) {
  return core->m_serviceManage->AsynPublishVideo(clientNo, meetingNo,
                                                 qvproto::kUnpublishVideoType);
}

int qvcore_makeCall(QVCore* core, const char** callIdOut, int32_t callType, const char* called) {
  const std::string callId = core->m_callStateMachine->GenerateCallID();
  std::memset(callIdBuffer, 0, sizeof callIdBuffer);
  std::memcpy(callIdBuffer, callId.data(), std::min(callId.size(), sizeof callIdBuffer - 1));
  core->m_callStateMachine->makeCall(callIdBuffer, callType, called);
  if (callIdOut) *callIdOut = callIdBuffer;
  return 0;
}

int qvcore_acceptCall(QVCore* core, const char* callId, int32_t type) {
  core->m_callStateMachine->acceptCall(callId, type);
  return 0;
}

int qvcore_alertingCall(QVCore* core, const char* callId) {
  core->m_callStateMachine->alertingCall(callId);
  return 0;
}

int qvcore_releaseCall(QVCore* core, const char* callId, int32_t reason) {
  core->m_callStateMachine->releaseCall(callId, reason);
  return 0;
}

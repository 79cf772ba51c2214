// The client API's requests to the service manager and the file jobs: each tests for a core and
// hands its arguments unchanged to the forwarding layer.

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/qvinterface.h"
#include "servicecore/source/servicecore_files.h"

namespace KRTClient {
namespace {

template <auto operation, typename... Args>
int request(Args... args) {
  QVCore* current = core();
  return current ? operation(current, args...) : kErrNoCore;
}

}  // namespace

int reportDeviceToken(uint32_t* no, const char* token) {
  return request<qvcore_reportDeviceToken>(no, token);
}
int setPersonInfo(uint32_t* no, const char* nickName, int32_t sex, const char* birth,
                  const char* sign) {
  return request<qvcore_setPersonInfo>(no, nickName, sex, birth, sign);
}
int getPersonInfo(uint32_t* no, const char* account) {
  return request<qvcore_getPersonInfo>(no, account);
}
int getUserState(uint32_t* no, const char* const* accounts, int32_t count) {
  return request<qvcore_getUserState>(no, accounts, count);
}
int getOnlineMultiDevice(uint32_t* no) { return request<qvcore_getOnlineMultiDevice>(no); }
int makeCallback(uint32_t* no, const char* caller, const char* called, const char* srcSerNum,
                 const char* destSerNum, int64_t, int32_t) {
  return request<qvcore_makeCallback>(no, caller, called, srcSerNum, destSerNum);
}
int queryOfflineCall(uint32_t* no, const char* callId) {
  return request<qvcore_queryOfflineCall>(no, callId);
}

int sendTextMessage(uint32_t* no, int32_t type, const char* receiver, const char* text,
                    const char* userData) {
  return request<qvcore_sendTextMessage>(no, type, receiver, text, userData);
}
int sendMcmMessage(uint32_t* no, int32_t event, const char* account, const char* content,
                   const char* userData, const char* msgJsonData, const char* options,
                   const char* customData) {
  return request<qvcore_sendMcmMessage>(no, event, account, content, userData, msgJsonData,
                                        options, customData);
}
int syncMessage(uint32_t* no, const char* version) {
  return request<qvcore_syncMessage>(no, version);
}
int deleteReadMessage(uint32_t* no, const char* msgId) {
  return request<qvcore_deleteReadMessage>(no, msgId);
}
int uploadFile(uint32_t* no, const char* url, const char* fileId, const char* companyId,
               const char* companyPwd, const char* localPath, const char* receiver,
               const char* userData, int32_t msgType, int32_t offset, int32_t uploadKind,
               const char* linkId, const char* resolution, int32_t rotation, bool flag) {
  return request<qv_UploadFile>(no, url, fileId, companyId, companyPwd, localPath, receiver,
                                userData, msgType, offset, uploadKind, linkId, resolution,
                                rotation, flag);
}
int downloadFile(uint32_t* no, const char* fileUrl, const char* uuid, const char* localPath,
                 int32_t offset, int32_t msgType) {
  return request<qv_DownloadFile>(no, fileUrl, uuid, localPath, offset, msgType);
}

int createGroup(uint32_t* no, const char* name, int32_t type, const char* province,
                const char* city, int32_t scope, const char* declared, int32_t permission,
                int32_t dismissCode, const char* remark, bool discuss) {
  return request<qvcore_createGroup>(no, name, type, province, city, scope, declared, permission,
                                     dismissCode, remark, discuss);
}
int dismissGroup(uint32_t* no, const char* groupId) {
  return request<qvcore_dismissGroup>(no, groupId);
}
int quitGroup(uint32_t* no, const char* groupId) { return request<qvcore_quitGroup>(no, groupId); }
int joinGroup(uint32_t* no, const char* groupId, const char* reason) {
  return request<qvcore_joinGroup>(no, groupId, reason);
}
int confirmJoinGroup(uint32_t* no, const char* groupId, const char* member, int32_t answer) {
  return request<qvcore_confirmJoinGroup>(no, groupId, member, answer);
}
int inviteJoinGroup(uint32_t* no, const char* groupId, const char* reason,
                    const char* const* members, int32_t count, int32_t flag) {
  return request<qvcore_inviteJoinGroup>(no, groupId, reason, members, count, flag);
}
int confirmInviteJoinGroup(uint32_t* no, const char* groupId, const char* invitor,
                           int32_t answer) {
  return request<qvcore_confirmInviteJoinGroup>(no, groupId, invitor, answer);
}
int queryOwnGroups(uint32_t* no, const char* borderGroupId, int32_t pageSize, int32_t flag) {
  return request<qvcore_queryOwnGroups>(no, borderGroupId, pageSize, flag);
}
int getGroupDetail(uint32_t* no, const char* groupId) {
  return request<qvcore_getGroupDetail>(no, groupId);
}
int modifyGroup(uint32_t* no, const char* groupId, const char* name, int32_t type,
                const char* province, const char* city, int32_t scope, const char* declared,
                int32_t permission, const char* remark) {
  return request<qvcore_modifyGroup>(no, groupId, name, type, province, city, scope, declared,
                                     permission, remark);
}
int searchPublicGroups(uint32_t* no, int32_t searchType, const char* keywords) {
  return request<qvcore_searchPublicGroups>(no, searchType, keywords);
}
int queryGroupMembers(uint32_t* no, const char* groupId, const char* borderMember,
                      int32_t pageSize) {
  return request<qvcore_queryGroupMembers>(no, groupId, borderMember, pageSize);
}
int deleteGroupMember(uint32_t* no, const char* groupId, const char* member) {
  return request<qvcore_deleteGroupMember>(no, groupId, member);
}
int queryGroupMemberCard(uint32_t* no, const char* groupId, const char* member) {
  return request<qvcore_queryGroupMemberCard>(no, groupId, member);
}
int modifyMemberCard(uint32_t* no, const char* member, const char* display, const char* tel,
                     const char* mail, const char* remark, const char* groupId) {
  return request<qvcore_modifyMemberCard>(no, member, display, tel, mail, remark, groupId);
}
int forbidMemberSpeak(uint32_t* no, const char* groupId, const char* member,
                      int32_t speakStatus) {
  return request<qvcore_forbidMemberSpeak>(no, groupId, member, speakStatus);
}
int setGroupMessageRule(uint32_t* no, const char* groupId, int32_t notice, int32_t push) {
  return request<qvcore_setGroupMessageRule>(no, groupId, notice, push);
}
int setGroupMemberRole(uint32_t* no, const char* groupId, const char* member, int32_t role) {
  return request<qvcore_setGroupMemberRole>(no, groupId, member, role);
}

int createMultimediaMeeting(uint32_t* no, int32_t meetingType, const char* meetingName,
                            const char* password, const char* keywords, int32_t voiceMode,
                            int32_t square, bool autoClose, bool autoDelete) {
  return request<qvcore_createMultimediaMeeting>(no, meetingType, meetingName, password, keywords,
                                                 voiceMode, square, autoClose, autoDelete);
}
int queryMeetingMembers(uint32_t* no, int32_t meetingType, const char* meetingNo) {
  return request<qvcore_queryMeetingMembers>(no, meetingType, meetingNo);
}
int dismissMultimediaMeeting(uint32_t* no, int32_t meetingType, const char* meetingNo) {
  return request<qvcore_dismissMultimediaMeeting>(no, meetingType, meetingNo);
}
int queryMultimediaMeetings(uint32_t* no, int32_t meetingType, const char* keywords) {
  return request<qvcore_queryMultimediaMeetings>(no, meetingType, keywords);
}
int inviteJoinMultimediaMeeting(uint32_t* no, const char* meetingNo, const char* membersJson,
                                bool first, bool second, const char* userData) {
  return request<qvcore_inviteJoinMultimediaMeeting>(no, meetingNo, membersJson, first, second,
                                                     userData);
}
int deleteMemberMultimediaMeeting(uint32_t* no, int32_t meetingType, const char* meetingNo,
                                  const char* member, bool isVoip) {
  return request<qvcore_deleteMemberMultimediaMeeting>(no, meetingType, meetingNo, member,
                                                       isVoip);
}
int createInterphoneMeeting(uint32_t* no, const char* const* members, int32_t count) {
  return request<qvcore_createInterphoneMeeting>(no, members, count);
}
int controlInterphoneMic(uint32_t* no, bool take, const char* interphoneId) {
  return request<qvcore_controlInterphoneMic>(no, take, interphoneId);
}
int publishVideo(uint32_t* no, const char* meetingNo) {
  return request<qvcore_publishVideo>(no, meetingNo);
}
int unpublishVideo(uint32_t* no, const char* meetingNo) {
  return request<qvcore_unpublishVideo>(no, meetingNo);
}

}  // namespace KRTClient

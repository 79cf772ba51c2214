#pragma once

#include <cstdint>

class QVCore;

// The forwarding layer between the client API and the core's services: one operation per
// request of the client API, with its arguments unchanged, returning the service's result.
// The client API calls these only while a core exists; none of them tests its context.

// Login session.
int qvcore_login(QVCore* core, uint32_t* clientNo, const char* userName, const char* token,
                 const char* appId, int32_t device, const char* imei, int32_t networkType,
                 int32_t mode, int32_t authType, const char* timestamp);
// Releases every call first.
int qvcore_logout(QVCore* core, uint32_t* clientNo);

// Person and presence.
int qvcore_reportDeviceToken(QVCore* core, uint32_t* clientNo, const char* token);
int qvcore_setPersonInfo(QVCore* core, uint32_t* clientNo, const char* nickName, int32_t sex,
                         const char* birth, const char* sign);
int qvcore_getPersonInfo(QVCore* core, uint32_t* clientNo, const char* account);
int qvcore_getUserState(QVCore* core, uint32_t* clientNo, const char* const* accounts,
                        int32_t count);
int qvcore_getOnlineMultiDevice(QVCore* core, uint32_t* clientNo);
int qvcore_makeCallback(QVCore* core, uint32_t* clientNo, const char* caller, const char* called,
                        const char* srcSerNum, const char* destSerNum);
int qvcore_queryOfflineCall(QVCore* core, uint32_t* clientNo, const char* callId);
int qvcore_uploadUserDeviceDetail(QVCore* core, uint32_t* clientNo, const char* companyId,
                                  const char* companyPwd, const char* device, const char* mac,
                                  const char* imsi, const char* phoneNumber,
                                  const char* pushToken, int32_t latitude, int32_t longitude);

// Messages.
int qvcore_sendTextMessage(QVCore* core, uint32_t* clientNo, int32_t type, const char* receiver,
                           const char* text, const char* userData);
int qvcore_sendMcmMessage(QVCore* core, uint32_t* clientNo, int32_t event, const char* account,
                          const char* content, const char* userData, const char* msgJsonData,
                          const char* options, const char* customData);
int qvcore_syncMessage(QVCore* core, uint32_t* clientNo, const char* version);
int qvcore_deleteReadMessage(QVCore* core, uint32_t* clientNo, const char* msgId);
// The message-version confirmation (envelope type 15), queued at the head.
int qvcore_confirmPushMessageVer(QVCore* core, uint32_t* clientNo, uint64_t version);

// Groups.
int qvcore_createGroup(QVCore* core, uint32_t* clientNo, const char* name, int32_t type,
                       const char* province, const char* city, int32_t scope,
                       const char* declared, int32_t permission, int32_t dismissCode,
                       const char* remark, bool discuss);
int qvcore_dismissGroup(QVCore* core, uint32_t* clientNo, const char* groupId);
int qvcore_quitGroup(QVCore* core, uint32_t* clientNo, const char* groupId);
int qvcore_joinGroup(QVCore* core, uint32_t* clientNo, const char* groupId, const char* reason);
int qvcore_confirmJoinGroup(QVCore* core, uint32_t* clientNo, const char* groupId,
                            const char* member, int32_t answer);
int qvcore_inviteJoinGroup(QVCore* core, uint32_t* clientNo, const char* groupId,
                           const char* reason, const char* const* members, int32_t count,
                           int32_t flag);
int qvcore_confirmInviteJoinGroup(QVCore* core, uint32_t* clientNo, const char* groupId,
                                  const char* invitor, int32_t answer);
int qvcore_queryOwnGroups(QVCore* core, uint32_t* clientNo, const char* borderGroupId,
                          int32_t pageSize, int32_t flag);
int qvcore_getGroupDetail(QVCore* core, uint32_t* clientNo, const char* groupId);
int qvcore_modifyGroup(QVCore* core, uint32_t* clientNo, const char* groupId, const char* name,
                       int32_t type, const char* province, const char* city, int32_t scope,
                       const char* declared, int32_t permission, const char* remark);
int qvcore_searchPublicGroups(QVCore* core, uint32_t* clientNo, int32_t searchType,
                              const char* keywords);
int qvcore_queryGroupMembers(QVCore* core, uint32_t* clientNo, const char* groupId,
                             const char* borderMember, int32_t pageSize);
int qvcore_deleteGroupMember(QVCore* core, uint32_t* clientNo, const char* groupId,
                             const char* member);
int qvcore_queryGroupMemberCard(QVCore* core, uint32_t* clientNo, const char* groupId,
                                const char* member);
int qvcore_modifyMemberCard(QVCore* core, uint32_t* clientNo, const char* member,
                            const char* display, const char* tel, const char* mail,
                            const char* remark, const char* groupId);
int qvcore_forbidMemberSpeak(QVCore* core, uint32_t* clientNo, const char* groupId,
                             const char* member, int32_t speakStatus);
int qvcore_setGroupMessageRule(QVCore* core, uint32_t* clientNo, const char* groupId,
                               int32_t notice, int32_t push);
int qvcore_setGroupMemberRole(QVCore* core, uint32_t* clientNo, const char* groupId,
                              const char* member, int32_t role);

// Meetings and interphone.
int qvcore_createMultimediaMeeting(QVCore* core, uint32_t* clientNo, int32_t meetingType,
                                   const char* meetingName, const char* password,
                                   const char* keywords, int32_t voiceMode, int32_t square,
                                   bool autoClose, bool autoDelete);
// Meeting type 3 (interphone) asks for the interphone's members, any other the meeting's.
int qvcore_queryMeetingMembers(QVCore* core, uint32_t* clientNo, int32_t meetingType,
                               const char* meetingNo);
int qvcore_dismissMultimediaMeeting(QVCore* core, uint32_t* clientNo, int32_t meetingType,
                                    const char* meetingNo);
int qvcore_queryMultimediaMeetings(QVCore* core, uint32_t* clientNo, int32_t meetingType,
                                   const char* keywords);
int qvcore_inviteJoinMultimediaMeeting(QVCore* core, uint32_t* clientNo, const char* meetingNo,
                                       const char* membersJson, bool first, bool second,
                                       const char* userData);
int qvcore_deleteMemberMultimediaMeeting(QVCore* core, uint32_t* clientNo, int32_t meetingType,
                                         const char* meetingNo, const char* member, bool isVoip);
int qvcore_createInterphoneMeeting(QVCore* core, uint32_t* clientNo, const char* const* members,
                                   int32_t count);
int qvcore_controlInterphoneMic(QVCore* core, uint32_t* clientNo, bool take,
                                const char* interphoneId);
int qvcore_publishVideo(QVCore* core, uint32_t* clientNo, const char* meetingNo);
int qvcore_unpublishVideo(QVCore* core, uint32_t* clientNo, const char* meetingNo);

// Calls. makeCall stores the new call id in one process-wide buffer and hands out its address.
int qvcore_makeCall(QVCore* core, const char** callIdOut, int32_t callType, const char* called);
int qvcore_acceptCall(QVCore* core, const char* callId, int32_t type);
int qvcore_alertingCall(QVCore* core, const char* callId);
int qvcore_releaseCall(QVCore* core, const char* callId, int32_t reason);

// The core's content cipher: the enciphered length, or its refusal code.
int qvcore_encrypt(QVCore* core, char* out, int32_t outSize, const char* in, const char* key);

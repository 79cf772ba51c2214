#pragma once

#include <cstdint>

#include "servicecore/source/KRTClientCallbacks.h"
#include "servicecore/source/QVCallControl.h"

class QVCore;

// The flat client API of the service core. The facade creates the core with initialize and
// destroys it with unInitialize; every other function turns its call into one request of the
// service manager, one call-control operation, one file job or a setting. Answers and events
// never come back as return values: they arrive through the callback table given to initialize.
//
// Functions that return a code give 0 when the request was handed on, the request's own
// six-digit refusal code, or 171003 while no core exists (then nothing is written through
// clientNo and no callback follows). Request functions take clientNo first: 0 asks for a new
// client sequence number, written back; another value is used as the request's number.
// Texts are NUL-terminated UTF-8; null and empty are alike wherever a text is tested.
// The functions take no lock; they are called from the facade's threads.
namespace KRTClient {

// Client sequence numbers count up as requests are asked, wrapping past 2^32 - 1: whether the
// request numbered `a` was asked before the one numbered `b`.
constexpr bool askedBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(b - a) > 0; }

// Core life, settings and utilities.
int initialize(const KRTClientCallbacks* callbackTable);
int unInitialize();
int login(uint32_t* clientNo, const char* userName, const char* token, const char* appId,
          int32_t device, const char* imei, int32_t networkType, int32_t mode, int32_t authType,
          const char* timestamp);
int logout(uint32_t* clientNo);
void setNetworkType(int32_t type, int32_t subtype, const char* ip, const char* netId,
                    bool forceReconnect);
void iphoneFrontToBack();
int setServerArr(const char* serverXmlPath, const char* sdkVersion, int32_t isSandbox);
int setServiceAddr(const char* softVersion, const char* connectorIp, int32_t connectorPort,
                   const char* fileServerIp, int32_t fileServerPort);
int setServerFileDns(bool enable, const char* host, int32_t port);
void setPrivateCloud(const char* companyId, const char* companyPwd);
int setEncryptEnabled(bool enable);
void setTraceFlag(bool enable, const char* logPath, int32_t level, const char* logPath2,
                  const char* logPath3, int32_t policy, int64_t timeOutStamp);
const char* getVersion();
bool isVoipSupported();
int encryptData(char* out, int32_t outSize, const char* in, const char* key);
void setGeographical(float latitude, float longitude);
int uploadUserDeviceDetail(uint32_t* clientNo, const char* companyId, const char* companyPwd,
                           const char* device, const char* mac, const char* imsi,
                           const char* phoneNumber, const char* pushToken, int32_t latitude,
                           int32_t longitude);

// Person and presence.
int reportDeviceToken(uint32_t* clientNo, const char* token);
int setPersonInfo(uint32_t* clientNo, const char* nickName, int32_t sex, const char* birth,
                  const char* sign);
int getPersonInfo(uint32_t* clientNo, const char* account);
int getUserState(uint32_t* clientNo, const char* const* accounts, int32_t count);
int getOnlineMultiDevice(uint32_t* clientNo);
// The last two values are accepted and not sent.
int makeCallback(uint32_t* clientNo, const char* caller, const char* called, const char* srcSerNum,
                 const char* destSerNum, int64_t unused1, int32_t unused2);
int queryOfflineCall(uint32_t* clientNo, const char* callId);

// Messages and files.
int sendTextMessage(uint32_t* clientNo, int32_t type, const char* receiver, const char* text,
                    const char* userData);
int sendMcmMessage(uint32_t* clientNo, int32_t event, const char* account, const char* content,
                   const char* userData, const char* msgJsonData, const char* options,
                   const char* customData);
int syncMessage(uint32_t* clientNo, const char* version);
int deleteReadMessage(uint32_t* clientNo, const char* msgId);
// The trailing flag has no effect.
int uploadFile(uint32_t* clientNo, const char* url, const char* fileId, const char* companyId,
               const char* companyPwd, const char* localPath, const char* receiver,
               const char* userData, int32_t msgType, int32_t offset, int32_t uploadKind,
               const char* linkId, const char* resolution, int32_t rotation, bool flag);
int downloadFile(uint32_t* clientNo, const char* fileUrl, const char* uuid, const char* localPath,
                 int32_t offset, int32_t msgType);

// Groups.
int createGroup(uint32_t* clientNo, const char* name, int32_t type, const char* province,
                const char* city, int32_t scope, const char* declared, int32_t permission,
                int32_t dismissCode, const char* remark, bool discuss);
int dismissGroup(uint32_t* clientNo, const char* groupId);
int quitGroup(uint32_t* clientNo, const char* groupId);
int joinGroup(uint32_t* clientNo, const char* groupId, const char* reason);
int confirmJoinGroup(uint32_t* clientNo, const char* groupId, const char* member, int32_t answer);
int inviteJoinGroup(uint32_t* clientNo, const char* groupId, const char* reason,
                    const char* const* members, int32_t count, int32_t flag);
int confirmInviteJoinGroup(uint32_t* clientNo, const char* groupId, const char* invitor,
                           int32_t answer);
int queryOwnGroups(uint32_t* clientNo, const char* borderGroupId, int32_t pageSize, int32_t flag);
int getGroupDetail(uint32_t* clientNo, const char* groupId);
int modifyGroup(uint32_t* clientNo, const char* groupId, const char* name, int32_t type,
                const char* province, const char* city, int32_t scope, const char* declared,
                int32_t permission, const char* remark);
int searchPublicGroups(uint32_t* clientNo, int32_t searchType, const char* keywords);
int queryGroupMembers(uint32_t* clientNo, const char* groupId, const char* borderMember,
                      int32_t pageSize);
int deleteGroupMember(uint32_t* clientNo, const char* groupId, const char* member);
int queryGroupMemberCard(uint32_t* clientNo, const char* groupId, const char* member);
int modifyMemberCard(uint32_t* clientNo, const char* member, const char* display, const char* tel,
                     const char* mail, const char* remark, const char* groupId);
int forbidMemberSpeak(uint32_t* clientNo, const char* groupId, const char* member,
                      int32_t speakStatus);
int setGroupMessageRule(uint32_t* clientNo, const char* groupId, int32_t notice, int32_t push);
int setGroupMemberRole(uint32_t* clientNo, const char* groupId, const char* member, int32_t role);

// Meetings and interphone.
int createMultimediaMeeting(uint32_t* clientNo, int32_t meetingType, const char* meetingName,
                            const char* password, const char* keywords, int32_t voiceMode,
                            int32_t square, bool autoClose, bool autoDelete);
int queryMeetingMembers(uint32_t* clientNo, int32_t meetingType, const char* meetingNo);
int dismissMultimediaMeeting(uint32_t* clientNo, int32_t meetingType, const char* meetingNo);
int queryMultimediaMeetings(uint32_t* clientNo, int32_t meetingType, const char* keywords);
int inviteJoinMultimediaMeeting(uint32_t* clientNo, const char* meetingNo,
                                const char* membersJson, bool first, bool second,
                                const char* userData);
int deleteMemberMultimediaMeeting(uint32_t* clientNo, int32_t meetingType, const char* meetingNo,
                                  const char* member, bool isVoip);
int createInterphoneMeeting(uint32_t* clientNo, const char* const* members, int32_t count);
int controlInterphoneMic(uint32_t* clientNo, bool take, const char* interphoneId);
int publishVideo(uint32_t* clientNo, const char* meetingNo);
int unpublishVideo(uint32_t* clientNo, const char* meetingNo);

// Calls and media. Without a core: 171003, except where noted.
int makeCall(const char** callIdOut, int32_t callType, const char* called);
int acceptCall(const char* callId, int32_t type);
int alertingCall(const char* callId);
int releaseCall(const char* callId, int32_t reason);
int setVideoView(void* view, void* localView);
int getCameraInfo(CameraInfo** cameras);
int selectCamera(int32_t cameraIndex, int32_t capabilityIndex, int32_t fps, int32_t rotate,
                 bool force);
const char* getCurrentCall();   // null without a core
bool getRecordingStatus();      // true without a core
int setLoudSpeakerStatus(bool on);
bool getLoudSpeakerStatus();    // false without a core
int setMute(bool on);
bool getMuteStatus();           // false without a core
int setLocalCamera(const char* callId, bool on);
int setAudioConfigEnabled(int32_t type, bool enabled, int32_t mode);
int getAudioConfigEnabled(int32_t type, bool* enabled, int32_t* mode);
int setCodecEnabled(int32_t codec, bool enabled);
bool getCodecEnabled(int32_t codec);  // false without a core
int setCodecNack(bool audio, bool video);
int getCallStatistics(const char* callId, bool isVideo, MediaStatisticsInfo* statistics);
void setVideoBitRates(int32_t bitrate);  // nothing without a core
int requestSwitchCallMediaType(const char* callId, int32_t video);   // 0 without a core
int responseSwitchCallMediaType(const char* callId, int32_t video);  // 0 without a core
int getNetworkStatistic(const char* callId, int64_t* duration, int64_t* sendTotalSim,
                        int64_t* recvTotalSim, int64_t* sendTotalWifi, int64_t* recvTotalWifi);
void setAudioVadFlag(bool flag);  // nothing without a core
int setUserData(int32_t type, const char* data);
int getUserData(int32_t type, char* buffer, int32_t size);
int sendDTMF(const char* callId, char digit);
int setVideoConferenceAddr(const char* ip);
int setVideoConferenceLocalNamePrefix(const char* prefix);
int requestMemberVideo(const char* conferenceNo, const char* confPasswd, const char* sipNo,
                       void* videoWindow, int32_t port);
int stopMemberVideo(const char* conferenceNo, const char* confPasswd, const char* sipNo);
int releaseVideoConference();

// Voice-clip encoder of the media glue; no core needed. Each returns the encoder's result, -1
// when no encoder is registered.
int amrEncoderInit();
int amrEncoderExit();
int amrEncoderReset(int32_t dtx);
int amrEncode(const int16_t* pcm, int16_t samples, uint8_t* out, int16_t mode);

// The live core, or null.
QVCore* core();
// Destroys a live core without logging out and puts every process-wide value of the core back
// to its start state: handles, callback copies, settings, trace, registered services (tests).
void resetProcessState();

}  // namespace KRTClient

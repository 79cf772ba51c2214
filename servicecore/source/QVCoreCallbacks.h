#pragma once

#include <cstdint>

class QVCore;
struct FileJobRecord;  // the file client's job record; valid only during the call

// The core's event table: 75 slots in a fixed order (slot k is the k-th member, from 0). Every
// event source of the core (service manager, file client, call state machine, link policy) calls
// its slot with the context first. The client API fills the table at initialize with forwarders
// to the client's own table (KRTClientCallbacks); a null slot makes the event a no-op.
struct QVCoreCallbacks {
  // 0: link notice (state 1 after a request went out, 0 at stop) with the keep-alive interval.
  void (*linkNotice)(QVCore*, int32_t state, int32_t intervalMs);
  // 1-11: login, person and messaging answers.
  void (*onConnect)(QVCore*, uint32_t clientNo, int32_t reason, int32_t authState, const char* json);
  void (*onLogOut)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onSetPersonInfo)(QVCore*, uint32_t clientNo, int32_t reason, uint64_t version);
  void (*onGetPersonInfo)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onGetUserState)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onGetOnlineMultiDevice)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onAnswerType12)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*deviceDetailDone)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onSyncMessage)(QVCore*, uint32_t clientNo, int32_t reason, const char* json, uint32_t count);
  void (*onSendMessage)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onSendMcmMessage)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  // 12-31: group answers and the call-back answer.
  void (*onCreateGroup)(QVCore*, uint32_t clientNo, int32_t reason, const char* groupId);
  void (*onDismissGroup)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onQuitGroup)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onJoinGroup)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onReplyRequestJoinGroup)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onInviteJoinGroup)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onReplyInviteJoinGroup)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onQueryOwnGroup)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onQueryGroupDetail)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onModifyGroup)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*unused22)(QVCore*);  // never fired
  void (*onSearchPublicGroup)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onQueryGroupMember)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onDeleteGroupMember)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onQueryGroupMemberCard)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onModifyGroupMemberCard)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onForbidMemberSpeakGroup)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onSetGroupMessageRule)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onSetGroupMemberRole)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onMakeCallBack)(QVCore*, uint32_t clientNo, int32_t reason);
  // 32-46: meetings, read-message deletion, offline calls.
  void (*onReceiveMultimediaMeetingMessage)(QVCore*, uint32_t var, const char* json);
  void (*onCreateMultimediaMeeting)(QVCore*, uint32_t clientNo, int32_t reason, const char* meetingId);
  void (*unused34)(QVCore*, uint32_t clientNo, int32_t reason);  // never fired
  void (*onQueryMeetingMembers)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onQueryInterphoneMembers)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onDismissMultiMediaMeeting)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onQueryMultiMediaMeetings)(QVCore*, uint32_t clientNo, int32_t reason, const char* json);
  void (*onInviteJoinMultiMediaMeeting)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onDeleteMemberMultiMediaMeeting)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onCreateInterphoneMeeting)(QVCore*, uint32_t clientNo, int32_t reason, const char* interphoneId);
  void (*onControlInterphoneMic)(QVCore*, uint32_t clientNo, int32_t reason, const char* controller);
  void (*onPublishVideo)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onUnpublishVideo)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onDeleteReadMessage)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*onQueryOfflineCall)(QVCore*, uint32_t clientNo, int32_t reason);
  // 47-53: pushes and the message-version query.
  void (*onReceiveMcmMessage)(QVCore*, uint64_t version, const char* json);
  void (*onReceiveMcmCmdMessage)(QVCore*, uint64_t event, const char* json);
  void (*onReceiveMessage)(QVCore*, uint64_t version, const char* json);
  void (*onReceiveMessageVersion)(QVCore*, uint64_t version);
  void (*onReceivePresence)(QVCore*, const char* json);
  void (*onReceiveMultiDeviceState)(QVCore*, const char* json);
  void (*onGetMessageVersion)(QVCore*, uint64_t* version);
  // 54-63: file client jobs and address choices.
  void (*uploadFileDone)(QVCore*, uint32_t clientNo, int32_t reason, int32_t offset, FileJobRecord* job);
  void (*uploadLogDone)(QVCore*, uint32_t clientNo, int32_t reason);
  void (*downloadFileDone)(QVCore*, uint32_t clientNo, int32_t reason, int32_t offset, FileJobRecord* job);
  void (*serverAddrFileDone)(QVCore*, uint32_t clientNo, int32_t reason, int32_t offset, FileJobRecord* job);
  void (*fileTransferProgress)(QVCore*, uint32_t clientNo, uint32_t done, uint32_t total);
  void (*onReceiveServerEnableTrace)(QVCore*, bool enable, int32_t level, int32_t policy, int64_t deadline);
  void (*lvsAddressChosen)(QVCore*, const char* host, int32_t port);
  void (*fileServerAddressChosen)(QVCore*, const char* host, int32_t port);
  void (*netCheckDone)(QVCore*, uint32_t clientNo, int32_t reason, int32_t avgDelay, int32_t minDelay,
                       int32_t maxDelay, FileJobRecord* job, float lost);
  void (*errorDescription)(QVCore*);  // stays empty
  // 64-74: call events of the call state machine.
  void (*onIncomingCallReceived)(QVCore*, int32_t callType, const char* callId, const char* caller);
  void (*onCallProceeding)(QVCore*, const char* callId);
  void (*onCallAlerting)(QVCore*, const char* callId);
  void (*onCallAnswered)(QVCore*, const char* callId);
  void (*onCallReleased)(QVCore*, const char* callId, int32_t reason);
  void (*call_dtmfReceived)(QVCore*, const char* callId, char digit);
  void (*onSwitchCallMediaTypeRequest)(QVCore*, const char* callId, int32_t video);
  void (*onSwitchCallMediaTypeResponse)(QVCore*, const char* callId, int32_t video);
  void (*onRequestConferenceMemberVideo)(QVCore*, const char* conferenceId, const char* member,
                                         int32_t reason);
  void (*onCancelConferenceMemberVideo)(QVCore*, const char* conferenceId, const char* member,
                                        int32_t reason, int32_t window);
  void (*onRemoteVideoRatio)(QVCore*, const char* callIdOrConferenceId, int32_t width,
                             int32_t height, bool isVideoConference, const char* member);
};

constexpr int kCoreCallbackSlots = 75;
static_assert(sizeof(QVCoreCallbacks) == kCoreCallbackSlots * sizeof(void (*)()));

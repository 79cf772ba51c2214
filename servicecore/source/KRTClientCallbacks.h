#pragma once

#include <cstdint>

// The client's event table handed to initialize: 71 slots in a fixed order (slot k is the k-th
// member, counted from 1). The client API copies it and calls a slot only when it is set; slots
// 18 and 20 are null in the client's own table, 5, 6, 24 and 71 are functions that do nothing.
// Calls arrive on core threads; the client moves the work onto its own queue.
struct KRTClientCallbacks {
  void (*onTraceText)(const char* line);  // 1: every trace line while tracing is on
  void (*onConnect)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onLogOut)(uint32_t clientNo, int32_t reason);
  void (*onReportDevice)(uint32_t clientNo, int32_t reason);
  void (*onAnswerType12)(uint32_t clientNo, int32_t reason);
  void (*onReceivePresence)(const char* json);
  void (*onSetPersonInfo)(uint32_t clientNo, int32_t reason, uint64_t version);
  void (*onGetPersonInfo)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onGetUserState)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onGetOnlineMultiDevice)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onReceiveMultiDeviceState)(const char* json);
  void (*onSendMessage)(uint32_t clientNo, int32_t reason);
  void (*onReceiveMessage)(uint64_t version, const char* json);
  void (*onReceiveMessageVersion)(uint64_t version);
  // 15: the client writes its newest stored message version through the pointer.
  void (*onGetMessageVersion)(uint64_t* version);
  void (*onSyncMessage)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onUploadFile)(uint32_t clientNo, int32_t reason, int32_t offset);
  void (*onUploadLogFile)(uint32_t clientNo, int32_t reason);
  void (*onDownloadFile)(uint32_t clientNo, int32_t result, int32_t offset);
  void (*onDownloadServerAddrFile)(uint32_t clientNo, int32_t reason, int32_t offset);
  void (*onFileTransferProgress)(uint32_t clientNo, uint32_t done, uint32_t total);
  void (*onReceiveServerEnableTrace)(bool enable, int32_t level, int32_t policy, int64_t deadline);
  void (*onLvsAddress)(const char* host, int32_t port);
  void (*onFileServerAddress)(const char* host, int32_t port);
  void (*onDeleteReadMessage)(uint32_t clientNo, int32_t reason);
  void (*onCreateGroup)(uint32_t clientNo, int32_t reason, const char* groupId);
  void (*onDismissGroup)(uint32_t clientNo, int32_t reason);
  void (*onQuitGroup)(uint32_t clientNo, int32_t reason);
  void (*onJoinGroup)(uint32_t clientNo, int32_t reason);
  void (*onReplyRequestJoinGroup)(uint32_t clientNo, int32_t reason);
  void (*onInviteJoinGroup)(uint32_t clientNo, int32_t reason);
  void (*onReplyInviteJoinGroup)(uint32_t clientNo, int32_t reason);
  void (*onQueryOwnGroup)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onQueryGroupDetail)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onModifyGroup)(uint32_t clientNo, int32_t reason);
  void (*onSearchPublicGroup)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onQueryGroupMember)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onDeleteGroupMember)(uint32_t clientNo, int32_t reason);
  void (*onQueryGroupMemberCard)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onModifyGroupMemberCard)(uint32_t clientNo, int32_t reason);
  void (*onForbidMemberSpeakGroup)(uint32_t clientNo, int32_t reason);
  void (*onSetGroupMessageRule)(uint32_t clientNo, int32_t reason);
  void (*onSetGroupMemberRole)(uint32_t clientNo, int32_t reason);
  void (*onSendMcmMessage)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onReceiveMcmMessage)(uint64_t version, const char* json);
  void (*onReceiveMcmCmdMessage)(uint64_t event, const char* json);
  void (*onQueryOfflineCall)(uint32_t clientNo, int32_t reason);
  void (*onMakeCallBack)(uint32_t clientNo, int32_t reason);
  void (*onIncomingCallReceived)(int32_t callType, const char* callId, const char* caller);
  void (*onCallProceeding)(const char* callId);
  void (*onCallAlerting)(const char* callId);
  void (*onCallAnswered)(const char* callId);
  void (*onCallReleased)(const char* callId, int32_t reason);
  void (*call_dtmfReceived)(const char* callId, int32_t digit);
  void (*onSwitchCallMediaTypeRequest)(const char* callId, int32_t video);
  void (*onSwitchCallMediaTypeResponse)(const char* callId, int32_t video);
  void (*onRemoteVideoRatio)(const char* callIdOrConferenceId, int32_t width, int32_t height,
                             bool isVideoConference, const char* member);
  void (*onRequestConferenceMemberVideo)(int32_t reason, const char* conferenceId, const char* member);
  void (*onCancelConferenceMemberVideo)(int32_t reason, const char* conferenceId, const char* member,
                                        int32_t window);
  void (*onReceiveMultimediaMeetingMessage)(uint32_t var, const char* json);
  void (*onCreateMultimediaMeeting)(uint32_t clientNo, int32_t reason, const char* meetingId);
  void (*onQueryMeetingMembers)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onDismissMultiMediaMeeting)(uint32_t clientNo, int32_t reason);
  void (*onQueryMultiMediaMeetings)(uint32_t clientNo, int32_t reason, const char* json);
  void (*onDeleteMemberMultiMediaMeeting)(uint32_t clientNo, int32_t reason);
  void (*onInviteJoinMultiMediaMeeting)(uint32_t clientNo, int32_t reason);
  void (*onCreateInterphoneMeeting)(uint32_t clientNo, int32_t reason, const char* interphoneId);
  void (*onControlInterphoneMic)(uint32_t clientNo, int32_t reason, const char* controller);
  void (*onPublishVideo)(uint32_t clientNo, int32_t reason);
  void (*onUnpublishVideo)(uint32_t clientNo, int32_t reason);
  void (*unused71)(uint32_t clientNo, int32_t reason);  // 71: never reached
};

constexpr int kClientCallbackSlots = 71;
static_assert(sizeof(KRTClientCallbacks) == kClientCallbackSlots * sizeof(void (*)()));

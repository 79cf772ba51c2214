#pragma once

#include <cstdint>

// The functions of the client's callback table, by slot name, grouped by the area that handles
// them. They run on the core's threads.
namespace qvslot {

// Device and client state (slots 1, 4, 15, 22, 23): debug lines on the parse queue; the rest
// act on the calling core thread.
void onPrintLog(const char* text);
void onReportDevice(uint32_t clientNo, int32_t reason);
void onGetMessageVersion(uint64_t* version);
void onReceiveServerEnableTrace(bool enable, int32_t level, int32_t policy, int64_t deadline);
void onLvsAddress(const char* host, int32_t port);

// Login and logout (slots 2, 3): to the facade on the parse queue.
void onConnect(uint32_t clientNo, int32_t reason, const char* json);
void onLogOut(uint32_t clientNo, int32_t reason);

// Person info, user states and own devices (slots 7-11): decoded on the parse queue, finished
// on the main thread.
void onSetPersonInfo(uint32_t clientNo, int32_t reason, uint64_t version);
void onGetPersonInfo(uint32_t clientNo, int32_t reason, const char* json);
void onGetUserState(uint32_t clientNo, int32_t reason, const char* json);
void onGetOnlineMultiDevice(uint32_t clientNo, int32_t reason, const char* json);
void onReceiveMultiDeviceState(const char* json);

// Chat messages (slots 12-14, 16): the send report, pushed records, version notices and sync
// answers, each carried to the facade on the parse queue.
void onSendMessage(uint32_t clientNo, int32_t reason);
void onReceiveMessage(uint64_t version, const char* json);
void onReceiveMessageVersion(uint64_t version);
void onSyncMessage(uint32_t clientNo, int32_t reason, const char* json);

// File transfers and deletions (slots 17, 19, 21, 25): upload results finish sends, download
// results and progress reach the pending records, through the parse queue to the main thread.
void onUploadFile(uint32_t clientNo, int32_t reason, int32_t offset);
void onDownloadFile(uint32_t clientNo, int32_t reason, int32_t offset);
void onFileTransferProgress(uint32_t clientNo, uint32_t done, uint32_t total);
void onDeleteReadMessage(uint32_t clientNo, int32_t reason);

// Group answers without data (slots 27-32, 35, 38, 40-43): the generic answers.
void onDismissGroup(uint32_t clientNo, int32_t reason);
void onQuitGroup(uint32_t clientNo, int32_t reason);
void onJoinGroup(uint32_t clientNo, int32_t reason);
void onReplyRequestJoinGroup(uint32_t clientNo, int32_t reason);
void onInviteJoinGroup(uint32_t clientNo, int32_t reason);
void onReplyInviteJoinGroup(uint32_t clientNo, int32_t reason);
void onModifyGroup(uint32_t clientNo, int32_t reason);
void onDeleteGroupMember(uint32_t clientNo, int32_t reason);
void onModifyGroupMemberCard(uint32_t clientNo, int32_t reason);
void onForbidMemberSpeakGroup(uint32_t clientNo, int32_t reason);
void onSetGroupMessageRule(uint32_t clientNo, int32_t reason);
void onSetGroupMemberRole(uint32_t clientNo, int32_t reason);
// Group answers with data (slots 26, 33, 34, 36, 37, 39): decoded into group models.
void onCreateGroup(uint32_t clientNo, int32_t reason, const char* groupId);
void onQueryOwnGroup(uint32_t clientNo, int32_t reason, const char* json);
void onQueryGroupDetail(uint32_t clientNo, int32_t reason, const char* json);
void onSearchPublicGroup(uint32_t clientNo, int32_t reason, const char* json);
void onQueryGroupMember(uint32_t clientNo, int32_t reason, const char* json);
void onQueryGroupMemberCard(uint32_t clientNo, int32_t reason, const char* json);

// The customer-service desk (slots 44-46): request answers, desk messages, desk commands.
void onSendMcmMessage(uint32_t clientNo, int32_t reason, const char* json);
void onReceiveMcmMessage(uint64_t version, const char* json);
void onReceiveMcmCmdMessage(uint64_t event, const char* json);

// Calls (slots 47-57): slot 47 only logs; the others reach the facade's call handlers on the
// main thread. The incoming call's caller data is fetched on the core's thread.
void onQueryOfflineCall(uint32_t clientNo, int32_t reason);
void onMakeCallBack(uint32_t clientNo, int32_t reason);
void onIncomingCallReceived(int32_t callType, const char* callId, const char* caller);
void onCallProceeding(const char* callId);
void onCallAlerting(const char* callId);
void onCallAnswered(const char* callId);
void onCallReleased(const char* callId, int32_t reason);
void call_dtmfReceived(const char* callId, int32_t digit);
void onSwitchCallMediaTypeRequest(const char* callId, int32_t video);
void onSwitchCallMediaTypeResponse(const char* callId, int32_t video);
void onRemoteVideoRatio(const char* callIdOrConferenceId, int32_t width, int32_t height, bool isVideoConference,
                        const char* member);

// Meetings (slots 58-70): answers and notices to the facade's meeting handlers.
void onRequestConferenceMemberVideo(int32_t reason, const char* conferenceId, const char* member);
void onCancelConferenceMemberVideo(int32_t reason, const char* conferenceId, const char* member, int32_t window);
void onReceiveMultimediaMeetingMessage(uint32_t var, const char* json);
void onCreateMultimediaMeeting(uint32_t clientNo, int32_t reason, const char* meetingId);
void onQueryMeetingMembers(uint32_t clientNo, int32_t reason, const char* json);
void onDismissMultiMediaMeeting(uint32_t clientNo, int32_t reason);
void onQueryMultiMediaMeetings(uint32_t clientNo, int32_t reason, const char* json);
void onDeleteMemberMultiMediaMeeting(uint32_t clientNo, int32_t reason);
void onInviteJoinMultiMediaMeeting(uint32_t clientNo, int32_t reason);
void onCreateInterphoneMeeting(uint32_t clientNo, int32_t reason, const char* interphoneId);
void onControlInterphoneMic(uint32_t clientNo, int32_t reason, const char* controller);
void onPublishVideo(uint32_t clientNo, int32_t reason);
void onUnpublishVideo(uint32_t clientNo, int32_t reason);

}  // namespace qvslot

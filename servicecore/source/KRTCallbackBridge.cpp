#include "servicecore/source/KRTCallbackBridge.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/qvinterface.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/servicecore_trace.h"

namespace {


const KRTClientCallbacks kNoCallbacks{};
std::atomic<const KRTClientCallbacks*> clientTable{&kNoCallbacks};
std::mutex copiesLock;
std::vector<std::unique_ptr<KRTClientCallbacks>> copies;

const KRTClientCallbacks& client() { return *clientTable.load(std::memory_order_acquire); }
const char* text(const char* value) { return value ? value : ""; }

// Calls a client slot when it is set.
template <typename Slot, typename... Args>
void forward(Slot slot, Args... args) {
  if (slot) slot(args...);
}

template <typename T>
T orEmpty(T value) {
  return value;
}
const char* orEmpty(const char* value) { return text(value); }

// The forwarder of a slot without work of its own: the same values, null texts as empty ones.
template <auto clientSlot, typename... Args>
void pass(QVCore*, Args... args) {
  forward(client().*clientSlot, orEmpty(args)...);
}

void linkNotice(QVCore*, int32_t, int32_t) {}

void onConnect(QVCore* core, uint32_t clientNo, int32_t reason, int32_t authState,
               const char* json) {
  if (!qvcore_process_auth_state(core, clientNo, reason, json, authState)) return;
  if (!linkEnabled) {
    reason = kErrLinkNotWanted;
    qvcore_pause_network(core);
  }
  forward(client().onConnect, clientNo, reason, text(json));
}

void onLogOut(QVCore* core, uint32_t clientNo, int32_t reason) {
  QVserviceManage& manage = *core->m_serviceManage;
  // A logout that the client's later login took the place of ends nothing: the new session goes
  // on, on its link, and the client hears that the login cancelled it.
  if (manage.TakeSupersededLogout(clientNo)) {
    forward(client().onLogOut, clientNo, kErrCancelledByLogin);
    return;
  }
  // One answered before a login asked after it went ended its session; the link is the login's
  // then (it may be on its way on a new one), and stays.
  manage.EndSessionOfLogout(clientNo, [core] {
    qvcore_set_bAuthState(core, 0);
    qvcore_pause_network(core);
  });
  forward(client().onLogOut, clientNo, reason);
}

void onSyncMessage(QVCore* core, uint32_t clientNo, int32_t reason, const char* json,
                   uint32_t count) {
  if (reason == kAnswerOk && count > 0) qvcore_confirm_message_version(core, count);
  forward(client().onSyncMessage, clientNo, reason, text(json));
}

void onReceiveMessage(QVCore* core, uint64_t version, const char* json) {
  qvcore_confirm_message_version(core, 1);
  forward(client().onReceiveMessage, version, text(json));
}

void onReceiveMessageVersion(QVCore* core, uint64_t version) {
  qvcore_confirm_message_version(core, 1);
  forward(client().onReceiveMessageVersion, version);
}

void uploadFileDone(QVCore* core, uint32_t clientNo, int32_t reason, int32_t offset,
                    FileJobRecord* job) {
  qvcore_process_fileserver_state(core, clientNo, reason);
  qv_process_onupload_file(core, clientNo, reason, offset, job);
  forward(client().onUploadFile, clientNo, reason, offset);
}

void uploadLogDone(QVCore* core, uint32_t clientNo, int32_t reason) {
  qvcore_process_fileserver_state(core, clientNo, reason);
  qvcore_process_onupload_log(core, clientNo, reason);
  forward(client().onUploadLogFile, clientNo, reason);
  const QVLogUploadSettings logUpload = qv_log_upload_settings();
  forward(client().onReceiveServerEnableTrace, false, qv_trace_level(), logUpload.policy,
          logUpload.deadline);
}

void downloadFileDone(QVCore* core, uint32_t clientNo, int32_t reason, int32_t offset,
                      FileJobRecord* job) {
  if (reason == kErrFileServerUnreachable) qvcore_process_lvsserver_state(core, "127.0.0.1", 0);
  const int result = qv_process_ondownload_file(core, clientNo, reason, offset, job);
  forward(client().onDownloadFile, clientNo, result != 0 ? result : reason, offset);
}

void serverAddrFileDone(QVCore* core, uint32_t clientNo, int32_t reason, int32_t offset,
                        FileJobRecord* job) {
  qvcore_process_fileserver_state(core, clientNo, reason);
  qvcore_process_ondownload_serverfile(core, clientNo, reason, offset, job);
  forward(client().onDownloadServerAddrFile, clientNo, reason, offset);
}

void onReceiveServerEnableTrace(QVCore* core, bool enable, int32_t level, int32_t policy,
                                int64_t deadline) {
  forward(client().onReceiveServerEnableTrace, enable, level, policy, deadline);
  qvcore_compressAndUploadLogfile(core, enable, level, policy, deadline);
}

void lvsAddressChosen(QVCore* core, const char* host, int32_t port) {
  core->m_fileClient->SetLoadBalancerAddr(host, port);
  forward(client().onLvsAddress, host, port);
}

void fileServerAddressChosen(QVCore* core, const char* host, int32_t port) {
  core->m_fileClient->SetFileServerAddr(host, port);
  forward(client().onFileServerAddress, host, port);
}

void netCheckDone(QVCore* core, uint32_t clientNo, int32_t reason, int32_t avgDelay,
                  int32_t minDelay, int32_t maxDelay, FileJobRecord* job, float lost) {
  qvcore_process_ping_server(core, clientNo, reason, avgDelay, minDelay, maxDelay, job, lost);
}

void onIncomingCallReceived(QVCore*, int32_t callType, const char* callId, const char* caller) {
  QV_TRACE("onIncomingCallReceived,callType=%d,callid=%s,caller=%s \n", callType, text(callId),
           text(caller));
  forward(client().onIncomingCallReceived, callType, text(callId), text(caller));
}

void onCallProceeding(QVCore*, const char* callId) {
  QV_TRACE("onCallProceeding,callid=%s\n", text(callId));
  forward(client().onCallProceeding, text(callId));
}

void onCallAlerting(QVCore*, const char* callId) {
  QV_TRACE("onCallAlerting,callid=%s\n", text(callId));
  forward(client().onCallAlerting, text(callId));
}

void onCallAnswered(QVCore*, const char* callId) {
  QV_TRACE("onCallAnswered,callid=%s\n", text(callId));
  forward(client().onCallAnswered, text(callId));
}

void onCallReleased(QVCore*, const char* callId, int32_t reason) {
  QV_TRACE("onCallReleased,callid=%s,reason=%d\n", text(callId), reason);
  forward(client().onCallReleased, text(callId), reason);
}

void call_dtmfReceived(QVCore*, const char* callId, char digit) {
  QV_TRACE("call_dtmfReceived,callid=%s,dtmf=%d\n", text(callId), digit);
  forward(client().call_dtmfReceived, text(callId), static_cast<int32_t>(digit));
}

void onSwitchCallMediaTypeRequest(QVCore*, const char* callId, int32_t video) {
  QV_TRACE("onSwitchCallMediaTypeRequest,callid=%s,video=%d\n", text(callId), video);
  forward(client().onSwitchCallMediaTypeRequest, text(callId), video);
}

void onSwitchCallMediaTypeResponse(QVCore*, const char* callId, int32_t video) {
  QV_TRACE("onSwitchCallMediaTypeResponse,callid=%s,video=%d\n", text(callId), video);
  forward(client().onSwitchCallMediaTypeResponse, text(callId), video);
}

void onRequestConferenceMemberVideo(QVCore*, const char* conferenceId, const char* member,
                                    int32_t reason) {
  QV_TRACE("onRequestConferenceMemberVideo,conferenceId=%s,member=%s,reason=%d\n",
           text(conferenceId), text(member), reason);
  forward(client().onRequestConferenceMemberVideo, reason, text(conferenceId), text(member));
}

void onCancelConferenceMemberVideo(QVCore*, const char* conferenceId, const char* member,
                                   int32_t reason, int32_t window) {
  QV_TRACE("onCancelConferenceMemberVideo,conferenceId=%s,member=%s,reason=%d,window=%d\n",
           text(conferenceId), text(member), reason, window);
  forward(client().onCancelConferenceMemberVideo, reason, text(conferenceId), text(member),
          window);
}

void onRemoteVideoRatio(QVCore*, const char* id, int32_t width, int32_t height,
                        bool isVideoConference, const char* member) {
  QV_TRACE(
      "onRemoteVideoRatio,CallidOrConferenceId=%s,width=%d,height=%d,isVideoConference=%d,"
      "member=%s\n",
      text(id), width, height, isVideoConference, text(member));
  forward(client().onRemoteVideoRatio, id, width, height, isVideoConference, member);
}

}  // namespace

void krt_set_client_callbacks(const KRTClientCallbacks& table) {
  auto copy = std::make_unique<KRTClientCallbacks>(table);
  std::lock_guard guard(copiesLock);
  clientTable.store(copy.get(), std::memory_order_release);
  copies.push_back(std::move(copy));
}

const KRTClientCallbacks& krt_client_callbacks() { return client(); }

void krt_clear_client_callbacks() {
  std::lock_guard guard(copiesLock);
  clientTable.store(&kNoCallbacks, std::memory_order_release);
  copies.clear();
}

void krt_trace_forwarder(int, const char* line) { forward(client().onTraceText, line); }

int qvcore_confirm_message_version(QVCore* core, uint32_t n) {
  core->m_receivedSinceConfirm += n > 1 ? static_cast<int32_t>(n) : 1;
  if (core->m_receivedSinceConfirm < core->m_confirmThreshold) return 0;
  if (core->m_callbacks.onGetMessageVersion) {
    core->m_callbacks.onGetMessageVersion(core, &core->m_confirmVersion);
  }
  uint32_t clientNo = 0;
  const int result = qvcore_confirmPushMessageVer(core, &clientNo, core->m_confirmVersion);
  if (result == 0) core->m_receivedSinceConfirm = 0;
  return result;
}

// Slot by slot, in table order. Slots without work of their own pass their values on unchanged,
// with null texts as empty ones.
QVCoreCallbacks krt_core_callbacks() {
  using K = KRTClientCallbacks;
  QVCoreCallbacks t{};
  t.linkNotice = linkNotice;
  t.onConnect = onConnect;
  t.onLogOut = onLogOut;
  t.onSetPersonInfo = pass<&K::onSetPersonInfo>;
  t.onGetPersonInfo = pass<&K::onGetPersonInfo>;
  t.onGetUserState = pass<&K::onGetUserState>;
  t.onGetOnlineMultiDevice = pass<&K::onGetOnlineMultiDevice>;
  t.onAnswerType12 = pass<&K::onAnswerType12>;
  t.deviceDetailDone = pass<&K::onReportDevice>;
  t.onSyncMessage = onSyncMessage;
  t.onSendMessage = pass<&K::onSendMessage>;
  t.onSendMcmMessage = pass<&K::onSendMcmMessage>;
  t.onCreateGroup = pass<&K::onCreateGroup>;
  t.onDismissGroup = pass<&K::onDismissGroup>;
  t.onQuitGroup = pass<&K::onQuitGroup>;
  t.onJoinGroup = pass<&K::onJoinGroup>;
  t.onReplyRequestJoinGroup = pass<&K::onReplyRequestJoinGroup>;
  t.onInviteJoinGroup = pass<&K::onInviteJoinGroup>;
  t.onReplyInviteJoinGroup = pass<&K::onReplyInviteJoinGroup>;
  t.onQueryOwnGroup = pass<&K::onQueryOwnGroup>;
  t.onQueryGroupDetail = pass<&K::onQueryGroupDetail>;
  t.onModifyGroup = pass<&K::onModifyGroup>;
  t.unused22 = [](QVCore*) {};
  t.onSearchPublicGroup = pass<&K::onSearchPublicGroup>;
  t.onQueryGroupMember = pass<&K::onQueryGroupMember>;
  t.onDeleteGroupMember = pass<&K::onDeleteGroupMember>;
  t.onQueryGroupMemberCard = pass<&K::onQueryGroupMemberCard>;
  t.onModifyGroupMemberCard = pass<&K::onModifyGroupMemberCard>;
  t.onForbidMemberSpeakGroup = pass<&K::onForbidMemberSpeakGroup>;
  t.onSetGroupMessageRule = pass<&K::onSetGroupMessageRule>;
  t.onSetGroupMemberRole = pass<&K::onSetGroupMemberRole>;
  t.onMakeCallBack = pass<&K::onMakeCallBack>;
  t.onReceiveMultimediaMeetingMessage = pass<&K::onReceiveMultimediaMeetingMessage>;
  t.onCreateMultimediaMeeting = pass<&K::onCreateMultimediaMeeting>;
  t.unused34 = pass<&K::unused71>;
  t.onQueryMeetingMembers = pass<&K::onQueryMeetingMembers>;
  t.onQueryInterphoneMembers = pass<&K::onQueryMeetingMembers>;
  t.onDismissMultiMediaMeeting = pass<&K::onDismissMultiMediaMeeting>;
  t.onQueryMultiMediaMeetings = pass<&K::onQueryMultiMediaMeetings>;
  t.onInviteJoinMultiMediaMeeting = pass<&K::onInviteJoinMultiMediaMeeting>;
  t.onDeleteMemberMultiMediaMeeting = pass<&K::onDeleteMemberMultiMediaMeeting>;
  t.onCreateInterphoneMeeting = pass<&K::onCreateInterphoneMeeting>;
  t.onControlInterphoneMic = pass<&K::onControlInterphoneMic>;
  t.onPublishVideo = pass<&K::onPublishVideo>;
  t.onUnpublishVideo = pass<&K::onUnpublishVideo>;
  t.onDeleteReadMessage = pass<&K::onDeleteReadMessage>;
  t.onQueryOfflineCall = pass<&K::onQueryOfflineCall>;
  t.onReceiveMcmMessage = pass<&K::onReceiveMcmMessage>;
  t.onReceiveMcmCmdMessage = pass<&K::onReceiveMcmCmdMessage>;
  t.onReceiveMessage = onReceiveMessage;
  t.onReceiveMessageVersion = onReceiveMessageVersion;
  t.onReceivePresence = pass<&K::onReceivePresence>;
  t.onReceiveMultiDeviceState = pass<&K::onReceiveMultiDeviceState>;
  t.onGetMessageVersion = pass<&K::onGetMessageVersion>;
  t.uploadFileDone = uploadFileDone;
  t.uploadLogDone = uploadLogDone;
  t.downloadFileDone = downloadFileDone;
  t.serverAddrFileDone = serverAddrFileDone;
  t.fileTransferProgress = pass<&K::onFileTransferProgress>;
  t.onReceiveServerEnableTrace = onReceiveServerEnableTrace;
  t.lvsAddressChosen = lvsAddressChosen;
  t.fileServerAddressChosen = fileServerAddressChosen;
  t.netCheckDone = netCheckDone;
  t.errorDescription = nullptr;
  t.onIncomingCallReceived = onIncomingCallReceived;
  t.onCallProceeding = onCallProceeding;
  t.onCallAlerting = onCallAlerting;
  t.onCallAnswered = onCallAnswered;
  t.onCallReleased = onCallReleased;
  t.call_dtmfReceived = call_dtmfReceived;
  t.onSwitchCallMediaTypeRequest = onSwitchCallMediaTypeRequest;
  t.onSwitchCallMediaTypeResponse = onSwitchCallMediaTypeResponse;
  t.onRequestConferenceMemberVideo = onRequestConferenceMemberVideo;
  t.onCancelConferenceMemberVideo = onCancelConferenceMemberVideo;
  t.onRemoteVideoRatio = onRemoteVideoRatio;
  return t;
}

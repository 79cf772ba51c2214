#include "servicecore/source/qvinterface.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_link.h"

namespace {

// Requests whose record builders the service manager does not have yet are refused the way a
// builder refuses a record it cannot build: no client number is taken and no answer follows.
// Each forward below that returns this is completed by pointing it at its builder.
constexpr int kRequestNotBuilt = kErrEncodeFailed;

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

int qvcore_reportDeviceToken(QVCore*, uint32_t*, const char*) { return kRequestNotBuilt; }
int qvcore_setPersonInfo(QVCore*, uint32_t*, const char*, int32_t, const char*, const char*) {
  return kRequestNotBuilt;
}
int qvcore_getPersonInfo(QVCore*, uint32_t*, const char*) { return kRequestNotBuilt; }
int qvcore_getUserState(QVCore*, uint32_t*, const char* const*, int32_t) {
  return kRequestNotBuilt;
}
int qvcore_getOnlineMultiDevice(QVCore*, uint32_t*) { return kRequestNotBuilt; }
int qvcore_makeCallback(QVCore*, uint32_t*, const char*, const char*, const char*, const char*) {
  return kRequestNotBuilt;
}
int qvcore_queryOfflineCall(QVCore*, uint32_t*, const char*) { return kRequestNotBuilt; }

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

int qvcore_createGroup(QVCore*, uint32_t*, const char*, int32_t, const char*, const char*, int32_t,
                       const char*, int32_t, int32_t, const char*, bool) {
  return kRequestNotBuilt;
}
int qvcore_dismissGroup(QVCore*, uint32_t*, const char*) { return kRequestNotBuilt; }
int qvcore_quitGroup(QVCore*, uint32_t*, const char*) { return kRequestNotBuilt; }
int qvcore_joinGroup(QVCore*, uint32_t*, const char*, const char*) { return kRequestNotBuilt; }
int qvcore_confirmJoinGroup(QVCore*, uint32_t*, const char*, const char*, int32_t) {
  return kRequestNotBuilt;
}
int qvcore_inviteJoinGroup(QVCore*, uint32_t*, const char*, const char*, const char* const*,
                           int32_t, int32_t) {
  return kRequestNotBuilt;
}
int qvcore_confirmInviteJoinGroup(QVCore*, uint32_t*, const char*, const char*, int32_t) {
  return kRequestNotBuilt;
}
int qvcore_queryOwnGroups(QVCore*, uint32_t*, const char*, int32_t, int32_t) {
  return kRequestNotBuilt;
}
int qvcore_getGroupDetail(QVCore*, uint32_t*, const char*) { return kRequestNotBuilt; }
int qvcore_modifyGroup(QVCore*, uint32_t*, const char*, const char*, int32_t, const char*,
                       const char*, int32_t, const char*, int32_t, const char*) {
  return kRequestNotBuilt;
}
int qvcore_searchPublicGroups(QVCore*, uint32_t*, int32_t, const char*) {
  return kRequestNotBuilt;
}
int qvcore_queryGroupMembers(QVCore*, uint32_t*, const char*, const char*, int32_t) {
  return kRequestNotBuilt;
}
int qvcore_deleteGroupMember(QVCore*, uint32_t*, const char*, const char*) {
  return kRequestNotBuilt;
}
int qvcore_queryGroupMemberCard(QVCore*, uint32_t*, const char*, const char*) {
  return kRequestNotBuilt;
}
int qvcore_modifyMemberCard(QVCore*, uint32_t*, const char*, const char*, const char*,
                            const char*, const char*, const char*) {
  return kRequestNotBuilt;
}
int qvcore_forbidMemberSpeak(QVCore*, uint32_t*, const char*, const char*, int32_t) {
  return kRequestNotBuilt;
}
int qvcore_setGroupMessageRule(QVCore*, uint32_t*, const char*, int32_t, int32_t) {
  return kRequestNotBuilt;
}
int qvcore_setGroupMemberRole(QVCore*, uint32_t*, const char*, const char*, int32_t) {
  return kRequestNotBuilt;
}

int qvcore_createMultimediaMeeting(QVCore*, uint32_t*, int32_t, const char*, const char*,
                                   const char*, int32_t, int32_t, bool, bool) {
  return kRequestNotBuilt;
}
int qvcore_queryMeetingMembers(QVCore*, uint32_t*, int32_t, const char*) {
  return kRequestNotBuilt;
}
int qvcore_dismissMultimediaMeeting(QVCore*, uint32_t*, int32_t, const char*) {
  return kRequestNotBuilt;
}
int qvcore_queryMultimediaMeetings(QVCore*, uint32_t*, int32_t, const char*) {
  return kRequestNotBuilt;
}
int qvcore_inviteJoinMultimediaMeeting(QVCore*, uint32_t*, const char*, const char*, bool, bool,
                                       const char*) {
  return kRequestNotBuilt;
}
int qvcore_deleteMemberMultimediaMeeting(QVCore*, uint32_t*, int32_t, const char*, const char*,
                                         bool) {
  return kRequestNotBuilt;
}
int qvcore_createInterphoneMeeting(QVCore*, uint32_t*, const char* const*, int32_t) {
  return kRequestNotBuilt;
}
int qvcore_controlInterphoneMic(QVCore*, uint32_t*, bool, const char*) { return kRequestNotBuilt; }
int qvcore_publishVideo(QVCore*, uint32_t*, const char*) { return kRequestNotBuilt; }
int qvcore_unpublishVideo(QVCore*, uint32_t*, const char*) { return kRequestNotBuilt; }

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

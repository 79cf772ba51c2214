#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "servicecore/source/QVWakeupPipe.h"
#include "servicecore/source/QVCoreCallbacks.h"
#include "servicecore/source/common.h"

class QVCore;
class MsgLiteInner;
namespace google::protobuf {
class MessageLite;
}

// Status words of the manager's two threads.
enum QVProcessStatus : int32_t {
  PROCESS_STATUS_STOP = 0,     // asked to leave its loop
  PROCESS_STATUS_RUNNING = 1,  // in its loop
  PROCESS_STATUS_OVER = 2,     // left its loop
};

// The service manager: everything to the server passes its request queue and request thread,
// everything from it (answers, pushes, and the answers the manager makes up when a request fails,
// is refused or times out) passes its response queue and response thread. Between them the
// pending-request table holds each request the transport took until its answer comes.
//
// One exists per core context, created by the context's constructor (both threads start at once)
// and deleted by its destructor; code without a context reaches it through
// qvcore_service_manage(). The queue, table and client-number operations may be called from any
// thread; the handlers run on the response thread, one at a time.
//
// Lock order: the pending table's lock is never held while another lock of the manager is taken;
// local answers and call messages are made after it is released.
class QVserviceManage {
 public:
  // The record of both queues; the queues keep their own copies.
  struct ServiceMessage {
    uint32_t clientNo = 0xFFFFFFFF;  // 0 in the keep-alive marker
    uint32_t type = 0;               // envelope type; 0xFFFFFFFF marks the keep-alive marker
    std::string callId;              // call-signalling requests (type 127) only
    std::string data;                // the framed envelope: varint length, then the envelope
    // Made by this manager (a local answer), not received: such answers have already been
    // accounted for in the pending table.
    bool isLocalAnswer = false;
    // A local answer standing in for the server's answer to a pending request (time-out,
    // cancelled by a login): it is the result only when the server's answer is not reached first.
    bool standsInForAnswer = false;
    // The client's own login (not the core's relogin): the logouts asked before it end with it.
    bool clientLogin = false;
    // The account a login signs in, or the one a logout signs out (that of the login asked last).
    std::string account;

    void SetData(const void* bytes, std::size_t length);
  };

  // One request the transport took and whose answer has not come.
  struct PendingRequest {
    uint32_t type = 0;
    uint32_t status = 0;    // kWaiting, or one of the answered states below
    int64_t sentTime = 0;   // clock seconds when the transport took it
    std::string callId;     // call-signalling requests only, at most 64 characters
    bool clientLogin = false;  // the client's own login
  };
  static constexpr uint32_t kWaiting = 0;
  // A local answer (time-out, cancelled by a login) is queued for the request. Of it and the
  // server's answer, the one the response thread reaches first is the request's one result.
  static constexpr uint32_t kLocalAnswerQueued = 3;
  // The local answer was the result; the entry stays so that a late server answer is dropped
  // (a chat message's is handed on).
  static constexpr uint32_t kAnsweredLocally = 4;
  // The server's answer was the result; the entry goes when its queued local answer is dropped.
  static constexpr uint32_t kAnsweredByServer = 5;
  // Entries answered locally are forgotten after this: no server answers that late.
  static constexpr int64_t kForgetAnsweredSeconds = 600;

  static constexpr uint32_t kKeepAliveMarkerType = 0xFFFFFFFF;
  // The request thread lets the link go here, unless the client wants it again by then.
  static constexpr uint32_t kLinkUnwantedMarkerType = 0xFFFFFFFE;
  static constexpr int32_t kResponseTimeOutSeconds = 60;

  explicit QVserviceManage(QVCore& core);
  QVserviceManage(const QVserviceManage&) = delete;
  QVserviceManage& operator=(const QVserviceManage&) = delete;
  // Stops and joins both threads (when StopProcessing has not), then drops what is queued.
  ~QVserviceManage();

  // Asks both threads to leave their loops, wakes them and joins them; 0. Nothing starts them
  // again: records queued afterwards stay until the manager is deleted. Called when the core
  // stops; never from one of the manager's own threads.
  int StopProcessing();

  // The connector the request thread sends to and the version text of the login (kept to 31
  // characters; the host to 127). SetServerAddress also forgets the customer-service agent id.
  int SetServerAddress(const char* versionText, const char* host, int32_t port);
  int SetConnectorAddress(const char* host, int32_t port);
  std::string connectorHost() const;
  int32_t connectorPort() const;
  std::string versionText() const;
  // A connector left for the next reconnect, which makes it the connector address. The host is
  // kept to 127 characters like the connector's: a shorter cut would name another host. An empty
  // host or port 0 leaves no redirect.
  int SetRedirectAddress(const char* host, int32_t port);
  std::string redirectHost() const;
  int32_t redirectPort() const;
  // Forgets the relogin token of the last login answer, so the next login is a full one.
  void ClearSimplyLoginToken();
  // The relogin token (the link id of the last login answer); empty when none is held.
  std::string simplyLoginToken() const;

  // What the last login that asked to keep it left for the relogins and the logout, each text
  // cut to its field's width as the service has always received it.
  struct LoginData {
    std::string userName;   // 127 characters
    std::string token;      // 127
    std::string timestamp;  // 15; the caller's time stamp, empty when none was given
    std::string appId;      // 32
    std::string imei;       // 19
    uint32_t device = 1;
    uint32_t authType = 1;
    uint32_t mode = 2;  // 1 turns into 2 with the first login answer that has content
  };
  LoginData loginData() const;

  // Login session (QVserviceManage_login.cpp). Each builder hands the client number back
  // through its first argument (0 in it asks for a new one) and returns 0, 171130 (a missing
  // text), 171133 (no signature could be made) or 171132 (not encodable); nothing is queued on a
  // refusal. Login and relogin go to the head of the request queue, the logout to the tail.
  // Asynlogin also refuses with 171143 a first login (mode 1) while another login is pending,
  // unless a logout was asked since that login: the user's latest request is then this login,
  // which replaces the pending one. The logins still queued (the client's or the core's relogins)
  // it replaces too: each is answered 171141 and never sent.
  int Asynlogin(uint32_t* tcpMsgIdOut, const char* userName, const char* token, const char* appId,
                uint32_t authType, uint32_t device, bool save, const char* imei,
                uint32_t networkType, uint32_t mode, const char* timestamp);
  // From the kept login data; a held relogin token makes it a token relogin (type 2).
  int AsynRelogin(uint32_t* clientNo, uint32_t networkType);
  int Asynlogout(uint32_t* clientNo);
  // The signing time (local time, 14 digits) and the upper-case MD5 hex digest of appId,
  // userName, that time and token: 0, or 171130 when a text is missing.
  static int makeLoginSignature(const char* userName, const char* token, const char* appId,
                                std::string& timestamp, std::string& signature);

  // Message requests (QVserviceManage_messages.cpp): 0, 171130 or 171132 as above; all go to
  // the tail of the request queue but the version confirmation, which goes to the head. Texts
  // over 200 bytes go compressed; sends and customer-service requests are enciphered while the
  // core's enciphering is on.
  int AsyncSendMessage(uint32_t* clientNo, int32_t msgType, const char* text, const char* receiver,
                       const char* userData);
  int AsynSendMcmMessage(uint32_t* clientNo, int32_t event, const char* account,
                         const char* content, const char* userData, const char* msgJsonData,
                         const char* options, const char* customData);
  int AsynSyncMessage(uint32_t* clientNo, const char* versionList);
  int AsynConfirmPushMessageVer(uint32_t* clientNo, uint64_t version);
  int AsynDeleteReadMsg(uint32_t* clientNo, const char* msgId, const char* second);
  // The customer-service agent of the latest agent login (event 47); empty when none.
  std::string mcmAgentId() const;

  // Account, presence and call-service requests (QVserviceManage_account.cpp): 0, 171130 or
  // 171132 as above, queued at the tail but the speed-test result, which goes to the head.
  int AsynSetPersonInfo(uint32_t* clientNo, const char* nickName, int32_t sex, const char* birth,
                        const char* sign);
  int AsynGetPersonInfo(uint32_t* clientNo, const char* account);
  // Also 171146 within kUserStateSpacingSeconds of the previous query that passed this check.
  int AsynGetUserState(uint32_t* clientNo, const char* const* accounts, int32_t count);
  int AsynReportDeviceToken(uint32_t* clientNo, const char* token);
  int AsynMultiDeviceOnline(uint32_t* clientNo);
  int AsynQueryOfflineCall(uint32_t* clientNo, const char* callId);
  int AsynCallBackAction(uint32_t* clientNo, const char* caller, const char* called,
                         const char* srcSerNum, const char* destSerNum);
  int AsynIpSpeedResult(uint32_t* clientNo, int32_t networkType, int32_t networkSubtype,
                        const char* host, int32_t port, int32_t lostPercent, int32_t avgDelay,
                        int32_t minDelay, int32_t maxDelay);
  static constexpr int64_t kUserStateSpacingSeconds = 3;

  // Group requests (QVserviceManage_groups.cpp): 0, 171130 or 171132, queued at the tail. The
  // own account in the records is the user name of the last login, empty before any.
  int AsynCreateGroup(uint32_t* clientNo, const char* name, int32_t type, const char* province,
                      const char* city, int32_t scope, const char* declared, int32_t permission,
                      int32_t groupOption, const char* remark, bool discussion);
  int AsynDismissGroup(uint32_t* clientNo, const char* groupId);
  int AsynQuitGroup(uint32_t* clientNo, const char* groupId);
  int AsynJoinGroup(uint32_t* clientNo, const char* groupId, const char* reason);
  int AsynConfirmJoinGroup(uint32_t* clientNo, const char* groupId, const char* member,
                           int32_t answer);
  int AsynInviteJoinGroup(uint32_t* clientNo, const char* groupId, const char* reason,
                          const char* const* members, int32_t count, int32_t confirm);
  int AsynGetGroupDetail(uint32_t* clientNo, const char* groupId);
  int AsynGetOwnerGroups(uint32_t* clientNo, const char* borderGroupId, int32_t pageSize,
                         int32_t groupType);
  int AsynForbidMemberSpeak(uint32_t* clientNo, const char* groupId, const char* member,
                            int32_t speakStatus);
  int AsynModifyGroup(uint32_t* clientNo, const char* groupId, const char* name, int32_t type,
                      const char* province, const char* city, int32_t scope,
                      const char* declared, int32_t permission, const char* remark);
  int AsynConfirmInviteJoinGroup(uint32_t* clientNo, const char* groupId, const char* invitor,
                                 int32_t answer);
  int AsynSearchGroups(uint32_t* clientNo, int32_t searchType, const char* keywords);
  int AsynGetGroupMembers(uint32_t* clientNo, const char* groupId, const char* borderMember,
                          int32_t pageSize);
  int AsynDeleteGroupMember(uint32_t* clientNo, const char* groupId, const char* member);
  int AsynQueryGroupMemberCard(uint32_t* clientNo, const char* groupId, const char* member);
  int AsynModifyMemberCard(uint32_t* clientNo, const char* member, const char* display,
                           const char* tel, const char* mail, const char* remark,
                           const char* groupId);
  int AsynSetGroupMessageRule(uint32_t* clientNo, const char* groupId, int32_t notice,
                              int32_t push);
  int AsynSetGroupMemberRole(uint32_t* clientNo, const char* groupId, const char* member,
                             int32_t role);

  // Meeting and interphone requests (QVserviceManage_meetings.cpp): 0, 171130 or 171132,
  // queued at the tail.
  int AsynCreateMultimediaMeeting(uint32_t* clientNo, int32_t meetingType,
                                  const char* meetingName, const char* password,
                                  const char* keywords, int32_t voiceMod, int32_t square,
                                  bool autoClose, bool autoDelete);
  int AsynQueryMultiMeetingMembers(uint32_t* clientNo, int32_t meetingType, const char* meetingNo);
  int AsynQueryInterphoneMembers(uint32_t* clientNo, const char* meetingNo);
  int AsynDismissMultimediaMeeting(uint32_t* clientNo, int32_t meetingType, const char* meetingNo);
  int AsynQueryMultiMediaMeetings(uint32_t* clientNo, int32_t meetingType, const char* keywords);
  int AsynInviteJoinChatRoom(uint32_t* clientNo, const char* meetingNo, const char* membersJson,
                             bool first, bool second, const char* userData);
  int AsynDeleteMultimediaMeetingMember(uint32_t* clientNo, int32_t meetingType,
                                        const char* meetingNo, const char* member, bool isVoIP);
  int AsynCreateInterphone(uint32_t* clientNo, const char* const* members, int32_t count);
  int AsynControlInterphoneMic(uint32_t* clientNo, bool take, const char* interphoneId);
  // `type` is 57 (publish) or 58 (withdraw).
  int AsynPublishVideo(uint32_t* clientNo, const char* meetingNo, int32_t type);

  // Queues. The puts copy the record and wake the queue's thread.
  int PutReqMessage(const ServiceMessage& record);
  // At the head: login and relogin, the message-version confirmation, the speed-test result.
  int PutReqMessageFront(const ServiceMessage& record);
  int GetReqMessage(ServiceMessage& record);  // 0, or 171131 when empty
  void PutResMessage(const ServiceMessage& record);
  int GetResMessage(ServiceMessage& record);  // 0, or 171131 when empty
  std::size_t GetReqQueueSize() const;
  int WakeResponseThread();

  // 1, 2, ... 4294967295, 1, ...: never 0.
  uint32_t GetNextClientNo();
  static constexpr uint32_t FollowingClientNo(uint32_t last) { return last == 0xFFFFFFFF ? 1 : last + 1; }

  // Pending-request table (QVserviceManage_pending.cpp).
  int AddPendingRequest(uint32_t clientNo, const PendingRequest& entry);
  // Ends the entry of a request the server answered; one with a stand-in local answer queued
  // stays until that answer is dropped.
  int ErasePendingRequest(uint32_t clientNo);
  // Takes back the entry of a request the transport did not send: true when it was still
  // waiting (the caller answers it), false when a local answer stands for it already.
  bool WithdrawPendingRequest(uint32_t clientNo);
  // 0 and the type of a request still waiting for its answer, or 171135 when there is none.
  int GetPendingRequestType(uint32_t clientNo, uint32_t& type) const;
  // When the request-rate guard holds the request for room: the clock's steady time at which it
  // next looks for room (0 until it has settled on one after the last change of what it holds).
  // Nothing when it does not hold it. Any thread.
  std::optional<double> HeldForRoomUntil(uint32_t clientNo) const;
  // Requests still waiting for their answer: all of them as the result, those of `type` in count.
  std::size_t CountPendingRequests(uint32_t type, std::size_t& count) const;
  // Before a login is sent: every waiting request is answered locally with 171141 (call
  // signalling: message 32), in ascending client-number order; none is waiting afterwards.
  void ClearPendingRequests();
  // The link closed: a login waiting for its answer there never gets it, and is answered
  // locally with 171145 at once instead of at the time-out (true when there was one). Other
  // requests stay: the relogin that a closed link starts clears them as it goes.
  bool EndLoginsOnClosedLink();
  // Seconds the idle response thread may sleep: until the oldest waiting request can time out,
  // or a day when none waits.
  int32_t ComputeResponseWait() const;
  // Answers every request older than the response time-out locally with 171137 (call signalling:
  // message 33, entry dropped). The entry stays, marked, so that its late answer is recognised,
  // until kForgetAnsweredSeconds have passed.
  void TimeOutCheck();

  // Queues a marker record of `type` (client number 0) for the request thread.
  void PutMarker(uint32_t type);
  // Queues the keep-alive marker: the request thread then sends a heartbeat at once. 0.
  int AsynKeepAliveNOW();
  // Queues the marker that lets the link go once what is queued before it has been sent (a
  // call's hang-up, or the answer to the peer's). 0.
  int AsynCloseLinkAfterQueued();

  // Request builders' common end (QVserviceManage_dispatch.cpp). `inner` is the builder's
  // record, null for a request without one. A client number cell holding 0 gets a new number
  // written into it first; null asks for a new number without writing it back. Queued at the
  // tail. 0, or 171132 when the record or the envelope cannot be framed (nothing queued).
  int PutMsgLiteRequest(uint32_t* clientNo, uint32_t type, const google::protobuf::MessageLite* inner);
  // The same with a number the caller has taken already.
  int PutMsgLiteRequestFixedNo(uint32_t clientNo, uint32_t type, const google::protobuf::MessageLite* inner);
  // For builders that fill further envelope fields (token, enciphered payload) or queue at the
  // head: frames `envelope` and queues it with its own type and client number. 0 or 171132.
  enum class QueuePosition { Tail, Head };
  // Whose session a login or logout is about (see ServiceMessage).
  struct SessionOf {
    std::string account;
    bool clientLogin = false;
  };
  int PutEnvelopeRequest(const MsgLiteInner& envelope, QueuePosition position);
  int PutEnvelopeRequest(const MsgLiteInner& envelope, QueuePosition position, SessionOf session);

  // A logout that the client's later login took the place of: true once for each, so that its
  // answer, the server's or the local 171141, ends nothing of the new session. Any thread.
  bool TakeSupersededLogout(uint32_t clientNo);
  // The answer to the logout numbered `logout` ends the session (`end`: the link is let go),
  // unless the client asked a login after that logout: the session the login makes goes on, on
  // the link it may already be opening. True when `end` ran. A login is queued either before
  // this looks or after `end` is done. Any thread.
  bool EndSessionOfLogout(uint32_t logout, const std::function<void()>& end);

  // The transport's read entry, on its receive thread: one whole frame. A call-signalling push
  // goes straight to the call state machine; every other frame that decodes is queued for the
  // response thread. The frame is copied.
  void ReadMessage(const uint8_t* frame, int32_t length, const char* host, int32_t port);

  // Queues an answer of this manager's own: an envelope of type, client number and code only,
  // which reaches the request's answer handler like the server's answer would.
  void PutLocalAnswer(uint32_t type, uint32_t clientNo, uint32_t code);

  // Steps of every received answer, before its handler: a pending request of another type gets
  // a local 171138 (returned); code 202 (returned) stops the answer and keeps its request
  // pending, any code but 100 ends the request's pending entry.
  int verifyType(const MsgLiteInner& envelope);
  int checkConnectAck(const MsgLiteInner& envelope);
  // An envelope-level relogin order (codes 550000-559999) that no handler took: core slot 1
  // with (clientNo, errcode, authState 0, "").
  void setonReloginConnector(uint32_t clientNo, uint32_t errcode);

  std::atomic<int32_t> IsReqProcessing{PROCESS_STATUS_RUNNING};
  std::atomic<int32_t> IsResProcessing{PROCESS_STATUS_RUNNING};

  // A core callback slot of the shape (core, clientNo, reason).
  using ResultSlot = void (*QVCoreCallbacks::*)(QVCore*, uint32_t clientNo, int32_t reason);
  // A core callback slot of the shape (core, clientNo, reason, text or null): an identifier or
  // a JSON text.
  using TextSlot = void (*QVCoreCallbacks::*)(QVCore*, uint32_t clientNo, int32_t reason,
                                              const char* text);
  // An answer handler of the dispatch table.
  using AnswerHandler = int (QVserviceManage::*)(const MsgLiteInner& envelope);

 private:

  // Threads (QVserviceManage_threads.cpp).
  static void* DoReqProc_QVserviceManage(void* manager);
  static void* DoResProc_QVserviceManage(void* manager);
  void ReqMessageProcess();
  void SendRequest(const ServiceMessage& record);
  void RequestNotSent(const ServiceMessage& record, int code);
  // A request taken after the logout went: answered here, never sent on the link.
  void RefuseAfterLogout(const ServiceMessage& record);
  // The request-rate guard (QVserviceManage_guard.cpp): false when the record may not go now,
  // it then being answered, or held until background work has room. Its seconds (`now`) are the
  // process clock's steady ones (GetSteadySeconds).
  bool ProtectServerCheck(const ServiceMessage& record);
  bool WindowHasRoom(int64_t now) const;
  int64_t SliceOf(int64_t now) const;
  bool BackgroundMayGo(int64_t now, uint32_t type) const;
  bool HoldForRoom(const ServiceMessage& record);
  // The logout that waited for a window with room, once there is one at second `now`.
  bool TakeHeldLogout(ServiceMessage& record, int64_t now);
  // The first held background request that the guard admits at second `now`.
  bool TakeHeldBackground(ServiceMessage& record, int64_t now);
  // Held background requests belong to their session: a login or logout answers them 171141,
  // as pending ones.
  void DropHeldBackground();
  // The client's `login` goes: the logouts asked before it, sent, held for room or still queued
  // behind it (it goes to the head), are superseded. Those not sent of its own account are
  // answered 171141 here and never sent; those of another account still end that account's
  // session: returned, to be sent before the login. Every one of them, sent or not, ends with
  // 171141 and ends nothing of the new session.
  std::vector<ServiceMessage> SupersedeLogoutsBefore(const ServiceMessage& login);
  // The logins still queued, which `login` replaces: each answered 171141 here.
  void SupersedeQueuedLogins(uint32_t login);
  // The client's own login waits for its answer: the core's relogin would only cancel it.
  bool ClientLoginPending() const;
  // After every change of what is held: the client numbers HeldForRoomUntil answers from.
  void NoteHeld();
  // The time the request thread waits for, with requests held, before it looks for room again.
  void NoteRoomOpensAt(double at);
  // When what is held at second `now` may go.
  double RoomOpensAt(int64_t now) const;
  void ResMessageProcess();
  void PostCallEvent(const std::string& callId, int32_t messageId);
  int WakeRequestThread();

  // Answers and pushes (QVserviceManage_dispatch.cpp).
  int DispatchRecord(const ServiceMessage& record);
  void DispatchAnswer(const MsgLiteInner& envelope, const ServiceMessage& record);
  bool HandleAnswer(const MsgLiteInner& envelope);
  bool HandlePush(const MsgLiteInner& envelope);
  // Whether the server's answer comes after a local answer already stood in for it, and is
  // dropped: the answer of a chat message goes on as a second result, the message's delivery.
  bool DropLateAnswer(const MsgLiteInner& envelope);
  // A local answer standing in for the server's: true when it is the request's result, false
  // when the server's answer was reached first.
  bool ClaimStandInAnswer(uint32_t clientNo);
  void PutStandInAnswer(uint32_t type, uint32_t clientNo, uint32_t code);
  // The waiting entries that `due` selects, in ascending client-number order, each marked as
  // about to get a local answer (call signalling: erased). Under pendingLock_.
  std::vector<std::pair<uint32_t, PendingRequest>> TakeForLocalAnswerLocked(
      const std::function<bool(const PendingRequest&)>& due);
  // Queues a stand-in answer with `code` for each taken entry, or posts `callMessage` for a
  // call-signalling one. Without the table's lock.
  void AnswerLocally(const std::vector<std::pair<uint32_t, PendingRequest>>& taken, uint32_t code,
                     int32_t callMessage);
  void PutLocalEnvelope(uint32_t type, uint32_t clientNo, uint32_t code, bool standsIn);
  int onAsynResult(const MsgLiteInner& envelope, ResultSlot slot);

  // Login session answers and the kick-off push (QVserviceManage_login.cpp).
  int onAsynlogin(const MsgLiteInner& envelope);
  int onAsynloginout(const MsgLiteInner& envelope);
  int onPushAuthState(const MsgLiteInner& envelope);
  // Operating pushes (QVserviceManage_pushes.cpp).
  int onPushIpTransfer(const MsgLiteInner& envelope);
  int onPushIpSpeedTest(const MsgLiteInner& envelope);
  int onPushLogUpload(const MsgLiteInner& envelope);
  int onPushIpUpdate(const MsgLiteInner& envelope);
  int onPushMultiDeviceState(const MsgLiteInner& envelope);
  int onPushPublishPresence(const MsgLiteInner& envelope);
  int onSipMessageCmdData(const MsgLiteInner& envelope);
  // Received message content (QVserviceManage_received.cpp).
  int onPushMessageVer(const MsgLiteInner& envelope);
  int onPushMessage(const MsgLiteInner& envelope);
  int onAsynSyncMessage(const MsgLiteInner& envelope);
  int onPushMcmMessage(const MsgLiteInner& envelope);
  int onAsynSendMcmMessage(const MsgLiteInner& envelope);
  int onAsyncSendMessage(const MsgLiteInner& envelope);
  int onAsynSetPersonInfo(const MsgLiteInner& envelope);
  int onAsynGetPersonInfo(const MsgLiteInner& envelope);
  // Account answers (QVserviceManage_account.cpp).
  int onAsynMultiDeviceOnline(const MsgLiteInner& envelope);
  int onAsynGetUserState(const MsgLiteInner& envelope);
  // Group answers that carry data (QVserviceManage_groups.cpp).
  int onAsynCreateGroup(const MsgLiteInner& envelope);
  int onAsynGetGroupDetail(const MsgLiteInner& envelope);
  int onAsynGetOwnerGroups(const MsgLiteInner& envelope);
  int onAsynSearchGroups(const MsgLiteInner& envelope);
  int onAsynGetGroupMembers(const MsgLiteInner& envelope);
  int onAsynQueryGroupMemberCard(const MsgLiteInner& envelope);
  // Meeting answers that carry data (QVserviceManage_meetings.cpp).
  int onAsynCreateMultimediaMeeting(const MsgLiteInner& envelope);
  int onAsynQueryMultiMediaMeetings(const MsgLiteInner& envelope);
  int onAsynQueryMultiMeetingMembers(const MsgLiteInner& envelope);
  int onAsynCreateInterphone(const MsgLiteInner& envelope);
  int onAsynControlInterphoneMic(const MsgLiteInner& envelope);
  int onAsynQueryInterphoneMembers(const MsgLiteInner& envelope);

  // The common end of the answers with a text: `reason` and, when the answer's `record`
  // decoded, the payload that `makeText` makes of it (nothing: a null text), traced as
  // "<traceKey>=<text>" under `traceTag` (null: no line) and handed to `slot`. A record that does
  // not decode gives 171132 and a null text.
  int onTextAnswer(const MsgLiteInner& envelope, google::protobuf::MessageLite& record,
                   TextSlot slot, const char* traceTag, const char* traceKey,
                   const std::function<std::optional<std::string>()>& makeText);
  void CallTextSlot(TextSlot slot, uint32_t clientNo, int32_t reason,
                    const std::optional<std::string>& text, const char* traceTag,
                    const char* traceKey);
  // The account the records name as their sender: the user name of the last login.
  std::string OwnAccount() const;

  // The first step of every receiving handler: the inner record out of an answer or push whose
  // code is 200 and whose payload is not empty, deciphered first when `decipher` allows it and
  // the envelope says so. 0; kNothingToDecode; 171132 when the record does not decode.
  // `handler` names the decipher trace line; null writes none.
  static constexpr int kNothingToDecode = -1;
  enum class Decipher { Never, WhenMarked };
  int TakeInnerRecord(const MsgLiteInner& envelope, google::protobuf::MessageLite& record,
                      Decipher decipher, const char* handler) const;
  // The common end of the send and customer-service builders: the framed record in an envelope,
  // its payload enciphered while the core's enciphering is on, queued at the tail. The client
  // number is taken only once the record is framed; `builder` names the trace lines.
  int PutPossiblyEnciphered(uint32_t* clientNo, uint32_t type,
                            const google::protobuf::MessageLite& record, const char* builder,
                            const std::function<void(const MsgLiteInner&)>& traceQueued);
  int QueueRequest(uint32_t clientNo, uint32_t type, const google::protobuf::MessageLite* inner);
  // The number of a new request: the caller's, or a new one, written back into a cell that
  // held 0.
  uint32_t TakeClientNo(uint32_t* clientNo);

  void ClearQueues();

  QVCore& core_;  // Not owned: the context owns this manager.

  mutable std::mutex addressLock_;
  std::string connectorHost_;
  int32_t connectorPort_ = 0;
  std::string versionText_;
  std::string redirectHost_;
  int32_t redirectPort_ = 0;
  std::string mcmAgentId_;  // the customer-service agent of the latest event-47 request

  // The login session's own: written by the logins and the login answer (API and response
  // threads), read by relogins on any thread.
  mutable std::mutex loginLock_;
  LoginData loginData_;
  std::string simplyLoginToken_;

  mutable std::mutex requestQueueLock_;
  std::deque<ServiceMessage> requestQueue_;
  mutable std::mutex responseQueueLock_;
  std::deque<ServiceMessage> responseQueue_;

  std::atomic<uint32_t> lastClientNo_{0};

  mutable std::mutex pendingLock_;
  std::map<uint32_t, PendingRequest> pending_;

  // Clock seconds of the last user-state query that passed the spacing check; 0 at creation.
  std::atomic<int64_t> lastUserStateTime_{0};

  // The request-rate guard's fixed window; touched by the request thread only.
  int32_t protectCount_ = 0;
  int32_t protectBackgroundCount_ = 0;  // sync and confirmation requests among them
  int64_t protectConfirmSlice_ = -1;     // the slice of the window's last confirmation
  // Far enough back that the first request opens a window, wherever the steady reading starts.
  int64_t protectWindowStart_ = std::numeric_limits<int64_t>::min() / 2;
  std::deque<ServiceMessage> heldBackground_;  // waiting for room
  std::optional<ServiceMessage> heldLogout_;   // waiting for a window with room
  mutable std::mutex heldLock_;  // guards the two below
  std::set<uint32_t> heldClientNos_;  // of heldBackground_ and heldLogout_
  double heldRoomOpensAt_ = 0;
  // A logout went and no login since: the link is the ended session's until it closes. Request
  // thread only.
  bool loggedOut_ = false;
  mutable std::mutex supersededLock_;
  std::set<uint32_t> supersededLogouts_;  // see TakeSupersededLogout
  // A logout was asked after the last login the client asked (see Asynlogin).
  std::atomic<bool> logoutSinceLogin_{false};
  std::mutex clientLoginLock_;  // guards lastClientLogin_ and the queueing of the client's logins
  uint32_t lastClientLogin_ = 0;  // the number of the client's last login queued, 0 none

  QVWakeupPipe requestWake_{"tool"};
  QVWakeupPipe responseWake_{"tool_1"};
  std::mutex stopLock_;  // one StopProcessing joins
  QVThread requestThread_{};
  QVThread responseThread_{};
};

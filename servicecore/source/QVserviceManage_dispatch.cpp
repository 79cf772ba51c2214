// Envelopes in and out of the service manager: the request builders' common end, the transport's
// read entry, the local answers, and the dispatch of every answer and push to its handler.

#include "servicecore/source/QVserviceManage.h"

#include "servicecore/source/QVprotobuf/group/GroupAdminRequests.h"
#include "servicecore/source/QVprotobuf/group/GroupQueryRequests.h"
#include "servicecore/source/QVprotobuf/group/GroupMembershipRequests.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/PresenceJson.h"
#include "servicecore/source/QVprotobuf/meeting/InterphoneRequests.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingQueryRequests.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingRoomRequests.h"
#include "servicecore/source/QVprotobuf/login/LoginAnswer.h"
#include "servicecore/source/QVprotobuf/login/MaintenanceOrders.h"
#include "servicecore/source/QVprotobuf/login/McmRequest.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/PersonInfoRequests.h"
#include "servicecore/source/QVprotobuf/login/PresenceJson.h"
#include "servicecore/source/QVprotobuf/login/ReceivedMessages.h"
#include "servicecore/source/QVprotobuf/login/ServerAddress.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "servicecore/source/QVprotobuf/login/SpeedTest.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingNotice.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// An interim code, not a result: checkConnectAck ends the handling of such an answer but keeps the
// pending entry, so the request goes on waiting for its real answer.
constexpr uint32_t kConnectAck = 202;

// The server orders a relogin through the envelope's code when no handler takes the envelope.
bool isReloginCode(uint32_t code) { return code >= 550000 && code <= 559999; }
// The server orders the client to reconnect from scratch.
bool isNetworkResetCode(uint32_t code) { return code == 580002 || code == 590008; }

}  // namespace

// A non-zero number from the caller is reused, otherwise a new one is drawn and written back. If
// clientNo points to 0 and the next number is 17, the caller finds 17 there; passing the same
// variable again sends 17 again, so it must be reset to 0 to get a fresh number. With a null
// pointer the request still gets a number, but the caller does not learn it.
uint32_t QVserviceManage::TakeClientNo(uint32_t* clientNo) {
  if (clientNo && *clientNo != 0) return *clientNo;
  const uint32_t number = GetNextClientNo();
  if (clientNo) *clientNo = number;
  return number;
}

int QVserviceManage::PutMsgLiteRequest(uint32_t* clientNo, uint32_t type,
                                       const google::protobuf::MessageLite* inner) {
  return QueueRequest(TakeClientNo(clientNo), type, inner);
}

// Takes the number as it is given: none is drawn, not even for 0, and nothing is written back to
// the caller.
int QVserviceManage::PutMsgLiteRequestFixedNo(uint32_t clientNo, uint32_t type,
                                              const google::protobuf::MessageLite* inner) {
  return QueueRequest(clientNo, type, inner);
}

// A record that cannot be coded returns an error and leaves the queue unchanged. Requests built
// here join at the tail and so keep their order among themselves.
int QVserviceManage::QueueRequest(uint32_t clientNo, uint32_t type,
                                  const google::protobuf::MessageLite* inner) {
  MsgLiteInner envelope;
  if (qvproto::fillRequestEnvelope(envelope, type, clientNo, inner) != 0) return qvproto::kRecordCodingFailed;
  return PutEnvelopeRequest(envelope, QueuePosition::Tail);
}

// For requests that name no login of their own: the queued record gets the values of an empty
// SessionOf.
int QVserviceManage::PutEnvelopeRequest(const MsgLiteInner& envelope, QueuePosition position) {
  return PutEnvelopeRequest(envelope, position, SessionOf{});
}

// Encodes the envelope first and touches the queue only if that worked. The session is taken by
// value so that its account can be moved into the record.
int QVserviceManage::PutEnvelopeRequest(const MsgLiteInner& envelope, QueuePosition position, SessionOf session) {
  ProtoFrameBuffer frame;
  if (frame.encodeMessage(&envelope) != 0) return qvproto::kRecordCodingFailed;
  ServiceMessage record;
  // Number and type are read back from the envelope, so the queue entry cannot disagree with the
  // encoded bytes.
  record.clientNo = envelope.clientno();
  record.type = envelope.type();
  record.clientLogin = session.clientLogin;
  record.account = std::move(session.account);
  record.SetData(frame.data(), static_cast<std::size_t>(frame.length()));
  if (position == QueuePosition::Head) {
    PutReqMessageFront(record);
  } else {
    PutReqMessage(record);
  }
  return 0;
}

// Decodes the frame only to choose its route and then queues the raw bytes; DispatchRecord decodes
// them again. A frame that cannot be decoded is dropped here without a callback. The last two
// parameters are not used.
void QVserviceManage::ReadMessage(const uint8_t* frame, int32_t length, const char*, int32_t) {
  MsgLiteInner envelope;
  if (ProtoFrameBuffer::decodeMessage(&envelope, frame, length) != 0) return;
  // A missing client number marks a push. An envelope of the signalling type that does carry a
  // number takes the normal queue as an answer.
  if (envelope.type() == qvproto::kCallSignallingType && !envelope.has_clientno()) {
    // Call signalling must not wait behind answers and pushes.
    if (core_.m_callStateMachine) core_.m_callStateMachine->TcpProtolBufEventReport(frame, length);
    // Returns even when there is no call state machine; the frame is then dropped, not queued,
    // which is why HandlePush needs no case for signalling.
    return;
  }
  ServiceMessage record;
  record.SetData(frame, static_cast<std::size_t>(length));
  PutResMessage(record);
}

// An answer queued this way does not stand in for the server's, so DispatchAnswer hands it on
// without first claiming the request.
void QVserviceManage::PutLocalAnswer(uint32_t type, uint32_t clientNo, uint32_t code) {
  PutLocalEnvelope(type, clientNo, code, false);
}

// Builds an answer that looks like one from the server, so the ordinary handler reports it to the
// caller. The type and number are set explicitly even when they are 0, because DispatchRecord
// tests for their presence and would otherwise take the envelope for a push or an untyped one.
void QVserviceManage::PutLocalEnvelope(uint32_t type, uint32_t clientNo, uint32_t code,
                                       bool standsIn) {
  MsgLiteInner envelope;
  envelope.set_type(type);
  envelope.set_clientno(clientNo);
  envelope.set_errorcode(code);
  ProtoFrameBuffer frame;
  if (frame.encodeMessage(&envelope) != 0) return;
  ServiceMessage record;
  record.SetData(frame.data(), static_cast<std::size_t>(frame.length()));
  // The two marks travel beside the encoded bytes, not in them, so a received frame cannot set
  // them.
  record.isLocalAnswer = true;
  record.standsInForAnswer = standsIn;
  PutResMessage(record);
}

// Sorts by which fields are present: without a type only a relogin code has an effect, with a type
// but no client number it is a push, with both it is an answer. An undecodable record gives an
// error; an envelope that no handler takes still returns 0.
int QVserviceManage::DispatchRecord(const ServiceMessage& record) {
  MsgLiteInner envelope;
  if (ProtoFrameBuffer::decodeMessage(&envelope, record.data.data(),
                                      static_cast<int32_t>(record.data.size())) != 0) {
    return qvproto::kRecordCodingFailed;
  }
  const uint32_t code = envelope.errorcode();
  if (!envelope.has_type()) {
    QV_TRACE("prototype err,protoerrorcode=%d,protoclientno=%u \n", static_cast<int32_t>(code),
             envelope.clientno());
    // The range includes both ends: 550000 and 559999 order a relogin, 560000 does not.
    if (isReloginCode(code)) setonReloginConnector(envelope.clientno(), code);
    return 0;
  }
  QV_TRACE("prototype=%u \n", envelope.type());
  if (!envelope.has_clientno()) {
    // The push handler runs first, and the code counts only when no case took the envelope. The
    // number 0 tells onConnect that no request stands behind the order.
    if (!HandlePush(envelope) && isReloginCode(code)) setonReloginConnector(0, code);
    return 0;
  }
  DispatchAnswer(envelope, record);
  return 0;
}

// The steps depend on their order: a network reset first, then the check against the pending
// table, then the handler. A handler that takes the envelope also takes over its code, so the
// relogin fallback does not run after it.
void QVserviceManage::DispatchAnswer(const MsgLiteInner& envelope, const ServiceMessage& record) {
  const uint32_t code = envelope.errorcode();
  const uint32_t clientNo = envelope.clientno();
  QV_TRACE("prototype=%u,protoerrorcode=%u,protoclientno=%u \n", envelope.type(), code, clientNo);
  // There is no return after the reset, so the caller can still get its result. As this stands
  // before the check for late answers, an answer that is dropped below resets the network as well.
  if (isNetworkResetCode(code)) {
    QV_TRACE("qvcore_reinit_network()\n");
    qvcore_reinit_network(&core_, 0);
  }
  // A local answer was made from the pending table already; only the server's answers update it,
  // and a stand-in for the server's answer gives way when that answer was reached first.
  if (record.isLocalAnswer) {
    if (record.standsInForAnswer && !ClaimStandInAnswer(clientNo)) {
      QV_TRACE("local answer dropped,prototype=%u,protoerrorcode=%u,protoclientno=%u \n",
               envelope.type(), code, clientNo);
      return;
    }
  } else {
    // This must come before checkConnectAck, which erases the pending entry whose status is needed
    // here. verifyType reads the type from the same entry and so also has to run before the
    // erasing.
    if (DropLateAnswer(envelope)) return;
    // The return value is not used: on a mismatch the waiting request gets an error of its own
    // through the queue, and the received envelope goes on to the handler of its own type.
    verifyType(envelope);
    if (checkConnectAck(envelope) != 0) return;
  }
  if (!HandleAnswer(envelope) && isReloginCode(code)) setonReloginConnector(clientNo, code);
}

// Returns true when the answer must not reach a handler. An answer whose number is unknown, or
// whose request is still waiting, passes unchanged. Otherwise the status tells who was first: a
// final answer that overtakes a queued local one is delivered, and one that comes after the local
// answer was handed out is dropped, except for a chat message.
bool QVserviceManage::DropLateAnswer(const MsgLiteInner& envelope) {
  const uint32_t code = envelope.errorcode();
  {
    // Lookup and status change happen under one lock, so the entry cannot change between them. The
    // block ends before the trace, which needs no table access.
    std::lock_guard guard(pendingLock_);
    const auto found = pending_.find(envelope.clientno());
    if (found == pending_.end() || found->second.status == kWaiting) return false;
    // Interim codes settle nothing. While a local answer is queued, a 202 is dropped and the
    // status stays, so a later final answer can still win.
    const bool final = code != kLoginUnderWay && code != kConnectAck;
    if (found->second.status == kLocalAnswerQueued && final) {
      // Reached before the local answer: this one is the result, the local one gives way.
      found->second.status = kAnsweredByServer;
      return false;
    }
    if (found->second.status == kAnsweredLocally && final) {
      // A chat message the server took after all has been delivered: its sender must learn so,
      // whatever the stand-in said. Any other request has had its one result.
      const bool delivered = found->second.type == qvproto::kSendMessageType &&
                             envelope.type() == qvproto::kSendMessageType;
      pending_.erase(found);
      if (delivered) return false;
    }
  }
  // The caller has had its one result (the time-out); a second would contradict it.
  QV_TRACE("late answer dropped,prototype=%u,protoerrorcode=%u,protoclientno=%u \n",
           envelope.type(), code, envelope.clientno());
  return true;
}

// Compares the answer with the type its request was sent with; without a pending entry there is
// nothing to compare, and the answer passes.
int QVserviceManage::verifyType(const MsgLiteInner& envelope) {
  uint32_t pendingType = 0;
  if (GetPendingRequestType(envelope.clientno(), pendingType) != 0) return 0;
  if (pendingType == envelope.type()) return 0;
  QV_TRACE("verifyType err, ret=%d,localtype=%d,servicetype=%u,protoclientno=%u\n",
           kErrWrongAnswerType, static_cast<int32_t>(pendingType), envelope.type(),
           envelope.clientno());
  // The local answer carries the type of the request, not that of the envelope, so it reaches the
  // callback its caller waits for. If request 17 was of type 31 and an answer of type 32 arrives,
  // onDismissGroup is called for 17 with kErrWrongAnswerType.
  PutLocalAnswer(pendingType, envelope.clientno(), kErrWrongAnswerType);
  return kErrWrongAnswerType;
}

// Three outcomes: 202 keeps the pending entry and stops the dispatch, kLoginUnderWay keeps the
// entry but lets the handler run, and other codes erase the entry and go on to the handler.
int QVserviceManage::checkConnectAck(const MsgLiteInner& envelope) {
  const uint32_t code = envelope.errorcode();
  if (code == kConnectAck) {
    QV_TRACE("QV_SERVICE_MANAGE_CONNECT_ACK \n");
    return kConnectAck;
  }
  if (code != kLoginUnderWay) ErasePendingRequest(envelope.clientno());
  return 0;
}

// Passes the order to the application through onConnect and does not log in again itself. Without
// that callback the order is only traced.
void QVserviceManage::setonReloginConnector(uint32_t clientNo, uint32_t errcode) {
  QV_TRACE("setonReloginConnector,errcode=%d,protoclientno=%u \n", static_cast<int32_t>(errcode),
           clientNo);
  if (core_.m_callbacks.onConnect) {
    core_.m_callbacks.onConnect(&core_, clientNo, static_cast<int32_t>(errcode), 0, "");
  }
}

namespace {

// Answers that hand on their result code alone, and the handler each stands for.
struct ResultAnswer {
  uint32_t type;
  // A pointer to a member of the callback table, so that one function, onAsynResult, can serve
  // each row.
  QVserviceManage::ResultSlot slot;
};
using C = QVCoreCallbacks;
// The first matching row wins and this table is searched before the decoding one. A type listed in
// both would never reach its decoding handler, so each type belongs in one table and in one row.
constexpr ResultAnswer kResultAnswers[] = {
    {12, &C::onAnswerType12},                   // onAsynResultType12
    {31, &C::onDismissGroup},                   // onAsynDismissGroup
    {32, &C::onQuitGroup},                      // onAsynQuitGroup
    {33, &C::onJoinGroup},                      // onAsynJoinGroup
    {34, &C::onReplyRequestJoinGroup},          // onAsynConfirmJoinGroup
    {35, &C::onInviteJoinGroup},                // onAsynInviteJoinGroup
    {38, &C::onForbidMemberSpeakGroup},         // onAsynForbidMemberSpeak
    {39, &C::onModifyGroup},                    // onAsynModifyGroup
    {40, &C::onReplyInviteJoinGroup},           // onAsynConfirmInviteJoinGroup
    {43, &C::onDeleteGroupMember},              // onAsynDeleteGroupMember
    {45, &C::onModifyGroupMemberCard},          // onAsynModifyMemberCard
    {46, &C::onSetGroupMessageRule},            // onAsynSetGroupMessageRule
    {48, &C::onDeleteMemberMultiMediaMeeting},  // onAsynDeleteMultimediaMeetingMember
    {49, &C::onDismissMultiMediaMeeting},       // onAsynDismissMultimediaMeeting
    {52, &C::onInviteJoinMultiMediaMeeting},    // onAsynInviteJoinChatRoom
    {56, &C::onMakeCallBack},                   // onAsynCallBackAction
    {57, &C::onPublishVideo},                   // onAsynPublishVideo
    {58, &C::onUnpublishVideo},                 // onAsynUnpublishVideo
    {72, &C::onDeleteReadMessage},              // onAsynDeleteReadMsg
    {73, &C::onQueryOfflineCall},               // onAsynQueryOfflineCall
    {74, &C::onSetGroupMemberRole},             // onAsynSetGroupMemberRole
};

}  // namespace

// The answer handlers by envelope type. False: no handler for the type.
bool QVserviceManage::HandleAnswer(const MsgLiteInner& envelope) {
  struct DecodingAnswer {
    uint32_t type;
    // The handlers must share one signature to fit the table. Their return value is ignored; they
    // report through the callbacks.
    AnswerHandler handler;
  };
  using M = QVserviceManage;
  // Answers that decode a record, and their handlers (private: the table lives in here).
  static constexpr DecodingAnswer kDecodingAnswers[] = {
      {qvproto::kMultiDeviceType, &M::onAsynMultiDeviceOnline},
      {qvproto::kUserAuthType, &M::onAsynlogin},
      {qvproto::kLogoutType, &M::onAsynloginout},
      {qvproto::kSetPersonInfoType, &M::onAsynSetPersonInfo},
      {qvproto::kGetPersonInfoType, &M::onAsynGetPersonInfo},
      {qvproto::kSyncMessageType, &M::onAsynSyncMessage},
      {qvproto::kSendMessageType, &M::onAsyncSendMessage},
      {qvproto::kMcmType, &M::onAsynSendMcmMessage},
      {qvproto::kCreateGroupType, &M::onAsynCreateGroup},
      {qvproto::kGetGroupDetailType, &M::onAsynGetGroupDetail},
      {qvproto::kGetOwnerGroupsType, &M::onAsynGetOwnerGroups},
      {qvproto::kSearchGroupsType, &M::onAsynSearchGroups},
      {qvproto::kGetGroupMembersType, &M::onAsynGetGroupMembers},
      {qvproto::kQueryGroupMemberCardType, &M::onAsynQueryGroupMemberCard},
      {qvproto::kCreateMultimediaMeetingType, &M::onAsynCreateMultimediaMeeting},
      {qvproto::kGetMeetingListType, &M::onAsynQueryMultiMediaMeetings},
      {qvproto::kGetMeetingMembersType, &M::onAsynQueryMultiMeetingMembers},
      {qvproto::kCreateInterphoneType, &M::onAsynCreateInterphone},
      {qvproto::kControlInterphoneMicType, &M::onAsynControlInterphoneMic},
      {qvproto::kGetInterphoneMembersType, &M::onAsynQueryInterphoneMembers},
      {qvproto::kGetUserStateType, &M::onAsynGetUserState},
  };

  const uint32_t type = envelope.type();
  // Returning true marks the receipt as taken, so a relogin code on it has no effect. A push of
  // the same type goes to onPushIpSpeedTest instead.
  if (type == qvproto::kSpeedTestType) return true;  // the server's receipt: nobody waits for it
  for (const ResultAnswer& answer : kResultAnswers) {
    if (answer.type != type) continue;
    onAsynResult(envelope, answer.slot);
    // True means that the type is known, not that a callback was called: with an empty slot the
    // answer still counts as taken.
    return true;
  }
  for (const DecodingAnswer& answer : kDecodingAnswers) {
    if (answer.type != type) continue;
    (this->*answer.handler)(envelope);
    return true;
  }
  // Tells DispatchAnswer to look at the code itself, since no handler has passed it on.
  return false;
}

// The push handlers by envelope type; call signalling (127) never arrives here. False: no handler
// for the type.
bool QVserviceManage::HandlePush(const MsgLiteInner& envelope) {
  // Some types, such as kMultiDeviceType and kMcmType, also stand in the answer table; the missing
  // client number brings them here. What the handlers return is not looked at, so a push with a
  // case here counts as taken even if its handler fails.
  switch (envelope.type()) {
    case qvproto::kIpTransferType:
      onPushIpTransfer(envelope);
      return true;
    case qvproto::kSpeedTestType:
      onPushIpSpeedTest(envelope);
      return true;
    case qvproto::kLogUploadType:
      onPushLogUpload(envelope);
      return true;
    case qvproto::kIpUpdateType:
      onPushIpUpdate(envelope);
      return true;
    case qvproto::kMultiDeviceType:
      onPushMultiDeviceState(envelope);
      return true;
    case qvproto::kPresenceType:
      onPushPublishPresence(envelope);
      return true;
    case qvproto::kMeetingNoticeType:
      onSipMessageCmdData(envelope);
      return true;
    case qvproto::kKickoffType:
      onPushAuthState(envelope);
      return true;
    case qvproto::kMessageNoticeType:
      onPushMessageVer(envelope);
      return true;
    case qvproto::kPushedMessageType:
      onPushMessage(envelope);
      return true;
    case qvproto::kMcmType:
      onPushMcmMessage(envelope);
      return true;
    default:
      // An unknown push is ignored, unless DispatchRecord finds a relogin code in it.
      return false;
  }
}

int QVserviceManage::onAsynResult(const MsgLiteInner& envelope, ResultSlot slot) {
  const auto reason = static_cast<int32_t>(envelope.errorcode());
  // The application may leave a callback unset; the result is then dropped silently.
  if (core_.m_callbacks.*slot) (core_.m_callbacks.*slot)(&core_, envelope.clientno(), reason);
  return reason;
}

// The common path for answers whose record becomes one text. A filled record gives the server's
// code and the text, an answer with nothing to decode gives the server's code and a null text, and
// a failed decoding gives its own error and a null text. The record belongs to the caller, because
// makeText reads it.
int QVserviceManage::onTextAnswer(const MsgLiteInner& envelope,
                                  google::protobuf::MessageLite& record, TextSlot slot,
                                  const char* traceTag, const char* traceKey,
                                  const std::function<std::optional<std::string>()>& makeText) {
  auto reason = static_cast<int32_t>(envelope.errorcode());
  std::optional<std::string> text;
  const int taken = TakeInnerRecord(envelope, record, Decipher::Never, nullptr);
  if (taken == 0) {
    text = makeText();
  } else if (taken != kNothingToDecode) {
    // The decoding error replaces the server's code, so that the callback does not report success
    // for a text it cannot supply.
    reason = taken;
  }
  CallTextSlot(slot, envelope.clientno(), reason, text, traceTag, traceKey);
  return reason;
}

// The callback gets a pointer into text, which is valid only during the call; an application that
// needs it longer must copy it. A missing text arrives as null and an empty one as an empty
// string, so the two can be told apart.
void QVserviceManage::CallTextSlot(TextSlot slot, uint32_t clientNo, int32_t reason,
                                   const std::optional<std::string>& text, const char* traceTag,
                                   const char* traceKey) {
  const char* payload = text ? text->c_str() : nullptr;
  // A null tag switches the trace off. The fallback to an empty string is needed because %s must
  // not be given a null pointer.
  if (traceTag) qv_trace_print(traceTag, __LINE__, "%s=%s", traceKey, payload ? payload : "");
  if (core_.m_callbacks.*slot) (core_.m_callbacks.*slot)(&core_, clientNo, reason, payload);
}

// The call events of the signalling layer: pushed events into CallMsg, CallMsg into events.

#include <memory>
#include <string>

#include "servicecore/source/QVprotobuf/call/CallEvent.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// How a pushed event fills its message.
struct ReceivedEventRow {
  // Compared with the callevent number of the pushed record; an event that matches no row is
  // dropped without an error.
  uint32_t event;
  // Becomes the id of the message, and also picks the extra fields that readPushedEvent copies for
  // invites, refusals and infos.
  uint32_f msgId;
  // Printed only when a description was converted, so in rows with `description` false it never
  // reaches the log.
  const char* handler;
  // When false, m_CallType keeps the value the message was built with.
  bool callType;     // field 4 into m_CallType
  bool disNumber;    // field 8
  bool description;  // field 9
};

// Each event has one row, so a new pushed event needs a row here, plus a case in readPushedEvent
// if it carries fields of its own. A row with `description` false makes the reader ignore field 9
// even if the peer filled it, as for a release or a cancel.
constexpr ReceivedEventRow kReceivedEvents[] = {
    {qvproto::kCallInvite, CallMsg_ProtoBuf_Invite, "onCalleeReceivedInvite", true, true, true},
    {qvproto::kCallAlerting, CallMsg_ProtoBuf_180Ring, "onCallerReceivedAlerting", true, true, true},
    {qvproto::kCallProgress, CallMsg_ProtoBuf_183Processing, "onReceivedCallProceeding183", true, true, true},
    {qvproto::kCallAnswer, CallMsg_ProtoBuf_200OK, "onReceived200OK", true, true, true},
    {qvproto::kCallAck, CallMsg_ProtoBuf_ACK, "onReceivedACK", true, true, true},
    {qvproto::kCallRelease, CallMsg_ProtoBuf_BYE, "onReceivedBYE", true, true, false},
    {qvproto::kCallCancel, CallMsg_ProtoBuf_Cancel, "onReceivedCancel", true, true, false},
    {qvproto::kCallRefusal, CallMsg_ProtoBuf_Refuse, "onReceivedRefuse", true, true, false},
    {qvproto::kCallInfo, CallMsg_ProtoBuf_Info, "onReceivedInfo", false, false, false},
    {qvproto::kCallTrying, CallMsg_ProtoBuf_100Try, "onReceived100Try", true, true, false},
    {qvproto::kCallProbe, CallMsg_ProtoBuf_Event15, "onReceivedCallEvent15", false, false, false},
};

// What a message id sends.
struct SentEventRow {
  uint32_f msgId;
  uint32_t event;
  // Appears only in the log line that prints an outgoing description.
  const char* sender;
  bool disNumber;    // field 8 (n)
  // Permission, not obligation: a row with true still sends a bare event when the message has no
  // session attached.
  bool description;  // field 9 when m_pData is set
};

// Ids without a row send nothing and are no error. The media switch ids are such a case: the
// session sends a switch request as CallMsg_User_Invite and its answer as CallMsg_User_200OK, so
// both use the rows of a normal call setup.
constexpr SentEventRow kSentEvents[] = {
    {CallMsg_User_Invite, qvproto::kCallInvite, "CallerInvite", true, true},
    {CallMsg_User_100Try, qvproto::kCallTrying, "Send100Try", true, false},
    {CallMsg_User_180Ring, qvproto::kCallAlerting, "CalleeAlerting", true, true},
    {CallMsg_User_200OK, qvproto::kCallAnswer, "Send200OK", true, true},
    {CallMsg_User_ACK, qvproto::kCallAck, "SendACK", true, true},
    {CallMsg_User_BYE, qvproto::kCallRelease, "releaseCall", true, true},
    {CallMsg_User_Cancel, qvproto::kCallCancel, "SendCancel", true, false},
    {CallMsg_User_Refuse, qvproto::kCallRefusal, "SendRefuse", true, false},
    {CallMsg_User_Info, qvproto::kCallInfo, "SendInfo", false, false},
    {CallMsg_User_Event16, qvproto::kCallProbeAnswer, "SendCallEvent16", false, false},
};

// An absent field leaves the target as it was, while a field that is present but empty overwrites
// it with an empty text.
void copyIfPresent(bool present, const std::string& field, std::string& target) {
  if (present) target = field;
}

// Takes the generated setter as a member pointer so that one test serves every optional text. An
// empty text leaves the field unset, and the has_ check on the receiving side then answers false
// instead of yielding an empty value.
void setIfNotEmpty(const std::string& text, void (CallEventDataInner::*set)(const std::string&), CallEventDataInner& record) {
  if (!text.empty()) (record.*set)(text);
}

// Fills `message` from a pushed event. Returns 0, or 171502 when its description did not convert.
int readPushedEvent(const CallEventDataInner& event, CallMsg& message) {
  // Works by table first and by message id second: the row decides the common fields, the switch
  // adds what only one kind of event has, and the description comes last because its conversion
  // can fail.
  const ReceivedEventRow* row = nullptr;
  for (const ReceivedEventRow& candidate : kReceivedEvents) {
    if (candidate.event == event.callevent()) row = &candidate;
  }
  // The message is still untouched here, so an unknown event leaves its id and all its texts as
  // they were.
  if (row == nullptr) return 0;
  message.SetMsgID(row->msgId);
  message.m_CallID = event.callid();
  // Presence is not checked, unlike for the texts below: if the sender left the field out, the
  // default of the protobuf schema is stored.
  if (row->callType) message.m_CallType = event.calltype();
  copyIfPresent(event.has_caller(), event.caller(), message.m_Caller);
  copyIfPresent(event.has_called(), event.called(), message.m_Called);
  if (row->disNumber) copyIfPresent(event.has_disnumber(), event.disnumber(), message.m_disnumber);
  const char* callId = message.m_CallID.c_str();
  switch (row->msgId) {
    case CallMsg_ProtoBuf_Invite:
      copyIfPresent(event.has_userdata(), event.userdata(), message.m_UserDataForInvite);
      QV_TRACE("<%s>onCalleeReceivedInvite,m_CallType=%d,m_Caller=%s,m_Called=%s,m_disnumber=%s,m_UserDataForInvite=%s\r\n",
               callId, static_cast<int>(message.m_CallType), message.m_Caller.c_str(), message.m_Called.c_str(),
               message.m_disnumber.c_str(), message.m_UserDataForInvite.c_str());
      break;
    case CallMsg_ProtoBuf_Refuse:
      // The refusal's reason travels as the message status; a waiting outgoing call later hands
      // that same number to the client as its release reason.
      message.SetStatus(static_cast<uint32_f>(qvproto::refusalReason(event)));
      break;
    case CallMsg_ProtoBuf_Info:
      copyIfPresent(event.has_cause(), event.cause(), message.m_Cause);
      copyIfPresent(event.has_customdata(), event.customdata(), message.m_KrtCustomData);
      QV_TRACE("<%s>onReceivedInfo,m_Cause=%s,m_KrtCustomData=%s\n", callId, message.m_Cause.c_str(),
               message.m_KrtCustomData.c_str());
      break;
    default:
      break;
  }
  // A missing description is not an error at this level. m_pData stays unset, and the session
  // handlers that need a description test for that themselves.
  if (!row->description || !event.has_sdp()) return 0;
  auto sdp = std::make_shared<SdpSession>();
  const SessionDesProtocolInner copy = event.sdp();
  const int converted = QVcallProtobufLayer::ProtobufToSdp(copy, sdp.get());
  // The message shares ownership of the new session. It is attached before the result is looked
  // at, so the log line and the receiver see it even when 171502 is returned.
  message.m_pData = sdp;
  QV_TRACE("<%s>%s,sdp:\r\n%s\r\n", callId, row->handler, sdp->encode().c_str());
  return converted != 0 ? qvproto::kCallDescriptionNotSent : 0;
}

}  // namespace

// Client number 0 marks a request record that has not been filled yet; encoding replaces it
// together with the other fields.
QVcallProtobufLayer::QVcallProtobufLayer() { m_ServiceMsg.clientNo = 0; }

int QVcallProtobufLayer::DecodeCallEventProtobuf(const uint8_t* data, int32_t len) {
  // Two layers are unpacked in turn: the frame gives the envelope, and the envelope's payload
  // gives the call event. Only when both parse, and the envelope is a push of the call signalling
  // type, does the event reach m_CallMsg.
  MsgLiteInner envelope;
  if (ProtoFrameBuffer::decodeMessage(&envelope, data, len) != 0) return qvproto::kCallEventCodingFailed;
  // Nothing can be dispatched without a type. The result is 0 and m_CallMsg is unchanged, so a
  // caller has to look at the message id, not only at the result.
  if (!envelope.has_type()) return 0;
  QV_TRACE("prototype=%u \n", envelope.type());
  CallEventDataInner event;
  // Call events are never enciphered: the plain-length field is not consulted.
  const int decoded = qvproto::decodeCallEvent(event, envelope.payload(), 0);
  // Tested before the decode result so that the error code of an answer is logged even if its
  // payload does not parse.
  if (envelope.has_clientno()) {
    QV_TRACE("prototype=%u,protoerrorcode=%u,protoclientno=%u \n", envelope.type(), envelope.errorcode(), envelope.clientno());
    return decoded;
  }
  if (decoded != 0) return decoded;
  QV_TRACE("proto callid=%s,callevent=%u,calltype=%d,isvoipcall=%d,Caller=%s,Called=%s,disnumber=%s,UserData=%s\r\n",
           event.callid().c_str(), event.callevent(), event.has_calltype() ? static_cast<int>(event.calltype()) : -1,
           event.has_isvoipcall() ? static_cast<int>(event.isvoipcall()) : -1, event.caller().c_str(),
           event.called().c_str(), event.disnumber().c_str(), event.userdata().c_str());
  // Checked after the trace, so events of other types still show up in the log although they fill
  // nothing.
  if (envelope.type() != qvproto::kCallSignallingType) return 0;
  return readPushedEvent(event, m_CallMsg);
}

int QVcallProtobufLayer::EncodeCallEventProtobuf(uint32_t clientNo, const CallMsg& msg) {
  // Stored before the table is searched, so it is updated even for an id that sends nothing.
  m_ClientNo = clientNo;
  QV_TRACE("msgid=%u,type=%u,Callid=%s,Caller=%s,Called=%s \n", static_cast<unsigned>(msg.GetMsgID()),
           static_cast<unsigned>(msg.m_CallType), msg.m_CallID.c_str(), msg.m_Caller.c_str(), msg.m_Called.c_str());
  const SentEventRow* row = nullptr;
  for (const SentEventRow& candidate : kSentEvents) {
    if (candidate.msgId == msg.GetMsgID()) row = &candidate;
  }
  if (row == nullptr) return 0;

  const char* callId = msg.m_CallID.c_str();
  CallEventDataInner event;
  event.set_callevent(row->event);
  event.set_callid(msg.m_CallID);
  setIfNotEmpty(msg.m_Caller, &CallEventDataInner::set_caller, event);
  setIfNotEmpty(msg.m_Called, &CallEventDataInner::set_called, event);
  if (row->disNumber) setIfNotEmpty(msg.m_disnumber, &CallEventDataInner::set_disnumber, event);
  switch (msg.GetMsgID()) {
    case CallMsg_User_Invite:
      // An invite sends its call type in isvoipcall, whereas readPushedEvent takes the type of a
      // pushed event from calltype; the two directions use different fields.
      event.set_isvoipcall(static_cast<uint32_t>(msg.m_CallType));
      setIfNotEmpty(msg.m_UserDataForInvite, &CallEventDataInner::set_userdata, event);
      QV_TRACE("<%s>CallerInvite,m_CallType=%d,m_Caller=%s,m_Called=%s,m_disnumber=%s,m_UserDataForInvite=%s\r\n", callId,
               static_cast<int>(msg.m_CallType), msg.m_Caller.c_str(), msg.m_Called.c_str(), msg.m_disnumber.c_str(),
               msg.m_UserDataForInvite.c_str());
      break;
    case CallMsg_User_Refuse:
      // The status goes out as decimal text: 603 becomes the cause "603".
      event.set_cause(std::to_string(static_cast<uint32_t>(msg.GetStatus())));
      break;
    case CallMsg_User_Info:
      // Set without the empty test used for the numbers, so both fields are present in every info
      // event, even with no text in them.
      event.set_cause(msg.m_Cause);
      event.set_customdata(msg.m_KrtCustomData);
      break;
    case CallMsg_User_Event16:
      event.set_cause(msg.m_Cause);
      break;
    default:
      break;
  }
  // The same id is sent with and without a session: the 200 OK that answers an invite carries one,
  // the 200 OK that confirms a cancel or a hang-up does not.
  if (row->description && msg.m_pData != nullptr) {
    QV_TRACE("<%s>%s,sdp:\r\n%s\r\n", callId, row->sender, msg.m_pData->encode().c_str());
    // mutable_sdp() already creates field 9 in the event, so after a failed conversion the event
    // holds a partial description. Returning here keeps it from being framed.
    if (SdpToProtobuf(msg.m_pData.get(), event.mutable_sdp()) != 0) return qvproto::kCallDescriptionNotSent;
  }
  if (msg.GetMsgID() == CallMsg_User_Info) {
    QV_TRACE("<%s>SendInfo,m_Cause=%s,m_KrtCustomData=%s\n", callId, msg.m_Cause.c_str(), msg.m_KrtCustomData.c_str());
  }
  ProtoFrameBuffer frame;
  const int framed = qvproto::frameCallEvent(frame, m_ClientNo, event);
  if (framed != 0) return framed;
  // The frame is a local buffer, so its bytes are copied out. The length is passed explicitly
  // because the binary data may contain zero bytes that would cut a C string short.
  m_ServiceMsg.data.assign(reinterpret_cast<const char*>(frame.data()), static_cast<std::size_t>(frame.length()));
  m_ServiceMsg.callId = msg.m_CallID;
  m_ServiceMsg.clientNo = m_ClientNo;
  m_ServiceMsg.type = qvproto::kCallSignallingType;
  return 0;
}

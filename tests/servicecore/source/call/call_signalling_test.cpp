// Call events between CallMsg and the framed type-127 envelope, both ways.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "servicecore/source/QVprotobuf/call/CallEvent.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpMedia.h"
#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

// The framed envelope of a push (no client number) or an answer around `event`.
std::string pushOf(const CallEventDataInner& event, bool answer = false, uint32_t type = 127) {
  // Wraps in two layers: the event is framed by its own buffer, those framed bytes become the
  // envelope's payload, and the envelope is framed again. sentEvent undoes the same two layers for
  // outgoing records.
  MsgLiteInner envelope;
  envelope.set_type(type);
  // The presence of a client number is what makes an answer; its value plays no part in these
  // tests. A push leaves the field unset.
  if (answer) envelope.set_clientno(5);
  ProtoFrameBuffer inner;
  // A helper that returns a value cannot use ASSERT_*, which needs a void function, so a failed
  // encoding is recorded here and the helper still runs on.
  EXPECT_EQ(inner.encodeMessage(&event), 0);
  envelope.set_payload(std::string(inner.bytes()));
  ProtoFrameBuffer outer;
  EXPECT_EQ(outer.encodeMessage(&envelope), 0);
  // The result is a string of its own because the buffer ends with this function.
  return std::string(outer.bytes());
}

// Gives the smallest event the tests treat as valid, a number and a call ID; each test adds the
// fields it is about.
CallEventDataInner eventOf(uint32_t number) {
  CallEventDataInner event;
  event.set_callevent(number);
  event.set_callid("call-1");
  return event;
}

// The event inside a request record that the layer made.
CallEventDataInner sentEvent(const QVcallProtobufLayer& layer) {
  // Unwraps what EncodeCallEventProtobuf left in m_ServiceMsg, envelope first and event second,
  // checking the envelope on the way. The senders' tests can then look at the event's fields
  // alone.
  MsgLiteInner envelope;
  EXPECT_EQ(ProtoFrameBuffer::decodeMessage(&envelope, layer.m_ServiceMsg.data.data(),
                                            static_cast<int32_t>(layer.m_ServiceMsg.data.size())), 0);
  EXPECT_EQ(envelope.type(), 127u);
  // The number on the wire has to equal the one the layer keeps.
  EXPECT_EQ(envelope.clientno(), layer.m_ClientNo);
  // Tests for absence, which a value of zero would not show.
  EXPECT_FALSE(envelope.has_plainlen());
  CallEventDataInner event;
  EXPECT_EQ(qvproto::decodeCallEvent(event, envelope.payload(), 0), 0);
  return event;
}

// The layer comes in by reference because decoding has two results: the returned code and the
// message it leaves in m_CallMsg. The tests need both, since a code of 0 does not mean that a
// message was filled in.
int decode(QVcallProtobufLayer& layer, const std::string& frame) {
  return layer.DecodeCallEventProtobuf(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int32_t>(frame.size()));
}

// One row pairs the event number on the wire with the ID that the decoded CallMsg must report.
struct ReceivedCase {
  uint32_t event;
  uint32_f msgId;
};

TEST(CallSignallingIn, EventNumbersGiveTheirMessages) {
  // The numbers have gaps: 5, 9, 12 and 14 are absent here and are checked in the next test as
  // events that fill nothing.
  const ReceivedCase cases[] = {{1, CallMsg_ProtoBuf_Invite},       {2, CallMsg_ProtoBuf_180Ring},
                                {3, CallMsg_ProtoBuf_183Processing}, {4, CallMsg_ProtoBuf_200OK},
                                {6, CallMsg_ProtoBuf_ACK},           {7, CallMsg_ProtoBuf_BYE},
                                {8, CallMsg_ProtoBuf_Cancel},        {10, CallMsg_ProtoBuf_Refuse},
                                {11, CallMsg_ProtoBuf_Info},         {13, CallMsg_ProtoBuf_100Try},
                                {15, CallMsg_ProtoBuf_Event15}};
  for (const ReceivedCase& c : cases) {
    CallEventDataInner event = eventOf(c.event);
    event.set_calltype(1);
    event.set_caller("alice");
    // A fresh layer for each row, so that a field left over from the row before cannot satisfy a
    // check.
    QVcallProtobufLayer layer;
    ASSERT_EQ(decode(layer, pushOf(event)), 0) << c.event;
    EXPECT_EQ(layer.m_CallMsg.GetMsgID(), c.msgId) << c.event;
    EXPECT_EQ(layer.m_CallMsg.m_CallID, "call-1") << c.event;
    EXPECT_EQ(layer.m_CallMsg.m_Caller, "alice") << c.event;
    // Each event is sent with call type 1, but 11 and 15 do not take it over, so their messages
    // stay at 0.
    EXPECT_EQ(layer.m_CallMsg.m_CallType, (c.event == 11 || c.event == 15) ? 0 : 1) << c.event;
  }
}

TEST(CallSignallingIn, UnhandledEventsAnswersAndBrokenFramesFillNothing) {
  // Ignoring an event is not an error: the code is 0 and the empty call ID is the sign that there
  // is nothing to handle. Number 16 is ignored here although the layer does send it, as the table
  // of senders further down shows.
  for (uint32_t number : {0u, 5u, 9u, 12u, 14u, 16u, 17u}) {
    QVcallProtobufLayer layer;
    EXPECT_EQ(decode(layer, pushOf(eventOf(number))), 0) << number;
    EXPECT_EQ(layer.m_CallMsg.m_CallID, "") << number;
  }
  // Event 1 as a push would give an Invite, so the client number alone is what stops it here.
  QVcallProtobufLayer answer;
  EXPECT_EQ(decode(answer, pushOf(eventOf(1), true)), 0);
  EXPECT_EQ(answer.m_CallMsg.m_CallID, "");
  // The same valid event under envelope type 3 is passed over too, again with code 0.
  QVcallProtobufLayer otherType;
  EXPECT_EQ(decode(otherType, pushOf(eventOf(1), false, 3)), 0);
  EXPECT_EQ(otherType.m_CallMsg.m_CallID, "");

  CallEventDataInner noCallId;
  noCallId.set_callevent(1);
  QVcallProtobufLayer missing;
  // The payload is given as raw bytes while the envelope around it is well formed and encodes with
  // 0. The 171501 below therefore comes from the payload and not from the outer frame.
  MsgLiteInner envelope;
  envelope.set_type(127);
  envelope.set_payload(std::string("\x02\x08\x01", 3));
  ProtoFrameBuffer frame;
  ASSERT_EQ(frame.encodeMessage(&envelope), 0);
  EXPECT_EQ(decode(missing, std::string(frame.bytes())), 171501);
  EXPECT_EQ(missing.m_CallMsg.m_CallID, "");
  QVcallProtobufLayer garbage;
  // A frame that cannot be read gives the same code as a payload that is refused, and so does a
  // null pointer with length 0.
  EXPECT_EQ(decode(garbage, std::string("\x05\xff\xff\xff\xff\xff", 6)), 171501);
  EXPECT_EQ(garbage.DecodeCallEventProtobuf(nullptr, 0), 171501);
}

TEST(CallSignallingIn, RefuseReasonReadsLeadingDigits) {
  // Reading stops at the first character that is not a digit, so "486busy" gives 486 and "busy"
  // gives 0. A status of 0 thus cannot tell a text without leading digits from an absent one.
  const std::pair<const char*, uint32_f> cases[] = {{"486", 486}, {"486busy", 486}, {"busy", 0}, {nullptr, 0}};
  for (const auto& [cause, status] : cases) {
    CallEventDataInner event = eventOf(10);
    // For the null row the field stays unset, which is a different case on the wire from an empty
    // text.
    if (cause != nullptr) event.set_cause(cause);
    QVcallProtobufLayer layer;
    ASSERT_EQ(decode(layer, pushOf(event)), 0);
    EXPECT_EQ(layer.m_CallMsg.GetStatus(), status) << (cause != nullptr ? cause : "(absent)");
  }
}

TEST(CallSignallingIn, InviteCarriesItsDescriptionAndData) {
  CallEventDataInner event = eventOf(1);
  event.set_isvoipcall(0);
  event.set_calltype(1);
  event.set_userdata("k=v;");
  event.set_disnumber("555");
  // The mutable_ accessors create the nested message on first use, and the event owns it, so
  // nothing has to be freed here.
  SessionDesProtocolInner* sdp = event.mutable_sdp();
  sdp->mutable_origin()->set_sessionid(1);
  sdp->mutable_origin()->set_sessionversion(2);
  sdp->mutable_origin()->set_address("10.0.0.1");
  sdp->mutable_audiomedia()->set_media("audio");
  // The port travels as text and is a number in the decoded description: "7078" here, 7078 in the
  // check below.
  sdp->mutable_audiomedia()->set_port("7078");
  sdp->mutable_audiomedia()->set_title("audio");
  QVcallProtobufLayer layer;
  ASSERT_EQ(decode(layer, pushOf(event)), 0);
  const std::shared_ptr<SdpSession>& owned = layer.m_CallMsg.m_pData;
  // Ends the test on a null description before the next line follows the pointer.
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->getMediaList().at(0)->getPort(), 7078);
  EXPECT_EQ(layer.m_CallMsg.m_CallType, 1);
  EXPECT_EQ(layer.m_CallMsg.m_UserDataForInvite, "k=v;");
  EXPECT_EQ(layer.m_CallMsg.m_disnumber, "555");
}

// Leaves m_Called, the call type and the description untouched, so that a test can tell a field
// the sender writes by itself from one it copies out of the message.
CallMsg messageOf(uint32_f id, uint32_f status = 0) {
  CallMsg message(id, status);
  message.m_CallID = "call-2";
  message.m_Caller = "alice";
  return message;
}

TEST(CallSignallingOut, FieldsOfEachSender) {
  QVcallProtobufLayer invite;
  CallMsg message = messageOf(CallMsg_User_Invite);
  ASSERT_EQ(invite.EncodeCallEventProtobuf(42, message), 0);
  EXPECT_EQ(invite.m_ServiceMsg.clientNo, 42u);
  EXPECT_EQ(invite.m_ServiceMsg.type, 127u);
  EXPECT_EQ(invite.m_ServiceMsg.callId, "call-2");
  CallEventDataInner sent = sentEvent(invite);
  EXPECT_EQ(sent.callevent(), 1u);
  // isvoipcall is written even though its value is 0, while the call type and called number, which
  // messageOf does not set, are left off. A reader that looks only at values would miss this
  // difference.
  EXPECT_TRUE(sent.has_isvoipcall());
  EXPECT_EQ(sent.isvoipcall(), 0u);
  EXPECT_FALSE(sent.has_calltype());
  EXPECT_FALSE(sent.has_called());
  EXPECT_EQ(sent.caller(), "alice");

  // The status goes out as decimal text, 603 as "603", the reverse of the digit reading on the
  // incoming side.
  QVcallProtobufLayer refuse;
  ASSERT_EQ(refuse.EncodeCallEventProtobuf(1, messageOf(CallMsg_User_Refuse, 603)), 0);
  EXPECT_EQ(sentEvent(refuse).cause(), "603");

  // Both texts are empty in this message and are still written, so presence is what is checked.
  QVcallProtobufLayer info;
  ASSERT_EQ(info.EncodeCallEventProtobuf(1, messageOf(CallMsg_User_Info)), 0);
  sent = sentEvent(info);
  EXPECT_TRUE(sent.has_cause());
  EXPECT_TRUE(sent.has_customdata());

  // The status 486 is given on purpose: a BYE must not pass it on as a cause. Without m_pData
  // there is no description either.
  QVcallProtobufLayer bye;
  ASSERT_EQ(bye.EncodeCallEventProtobuf(1, messageOf(CallMsg_User_BYE, 486)), 0);
  sent = sentEvent(bye);
  EXPECT_EQ(sent.callevent(), 7u);
  EXPECT_FALSE(sent.has_cause());
  EXPECT_FALSE(sent.has_sdp());

  // An empty call ID does not stop encoding, whereas the receiving side above reports an error for
  // one of its payloads.
  CallMsg noCallId(CallMsg_User_Event16, 0);
  QVcallProtobufLayer probe;
  ASSERT_EQ(probe.EncodeCallEventProtobuf(1, noCallId), 0);
  EXPECT_EQ(sentEvent(probe).callid(), "");
}

// A description complete enough to be sent.
std::shared_ptr<SdpSession> sendableDescription() {
  auto session = std::make_shared<SdpSession>();
  session->setUserName("-");
  session->setConnection(SdpConnection());
  SdpMedia audio;
  audio.setPort(7078);
  audio.setMediaAttributes(MediaAttributes());
  // The session stores a copy of the media, so port and attributes have to be set before this
  // call.
  session->addMedia(audio);
  return session;
}

TEST(CallSignallingOut, EachSenderTakesItsEventItsNumberShownAndItsDescription) {
  // The last two columns tell whether the event carries the shown number and the description.
  // Number 13 for 100Try, for example, carries the first but not the second.
  const struct {
    uint32_f id;
    uint32_t event;
    bool disNumber;
    bool description;
  } cases[] = {
      {CallMsg_User_Invite, 1, true, true},   {CallMsg_User_100Try, 13, true, false},
      {CallMsg_User_180Ring, 2, true, true},  {CallMsg_User_200OK, 4, true, true},
      {CallMsg_User_ACK, 6, true, true},      {CallMsg_User_BYE, 7, true, true},
      {CallMsg_User_Cancel, 8, true, false},  {CallMsg_User_Refuse, 10, true, false},
      {CallMsg_User_Info, 11, false, false},  {CallMsg_User_Event16, 16, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    // Every row gets a status, a shown number and a full description, so a field missing from the
    // event was left out by the sender and not by the test.
    CallMsg message = messageOf(c.id, 486);
    message.m_Called = "bob";
    message.m_disnumber = "alice";
    message.m_pData = sendableDescription();
    QVcallProtobufLayer layer;
    ASSERT_EQ(layer.EncodeCallEventProtobuf(3, message), 0);
    const CallEventDataInner sent = sentEvent(layer);
    EXPECT_EQ(sent.callevent(), c.event);
    EXPECT_EQ(sent.callid(), "call-2");
    EXPECT_EQ(sent.caller(), "alice");
    EXPECT_EQ(sent.called(), "bob");
    EXPECT_EQ(sent.has_disnumber(), c.disNumber);
    EXPECT_EQ(sent.has_sdp(), c.description);
    // Information and the probe's answer carry their texts even when empty.
    if (c.id == CallMsg_User_Info || c.id == CallMsg_User_Event16) {
      EXPECT_TRUE(sent.has_cause());
    }
  }
}

TEST(CallSignallingOut, IdsThatSendNothingLeaveTheRecordEmpty) {
  // These IDs return 0 like a successful send, so a caller has to look at the record to learn that
  // there is nothing to transmit. 183Processing is understood when received, as event 3, but has
  // no sender.
  for (uint32_f id : {CallMsg_User_183Processing, CallMsg_User_202Accept, CallMsg_User_Refer, CallMsg_User_Message,
                      CallMsg_ProtoBuf_Invite, CallSessionEvt_InterError}) {
    QVcallProtobufLayer layer;
    EXPECT_EQ(layer.EncodeCallEventProtobuf(9, messageOf(id)), 0);
    EXPECT_EQ(layer.m_ServiceMsg.type, 0u);
    // The client number 9 passed in must not show up either: the record stays as it was created.
    EXPECT_EQ(layer.m_ServiceMsg.clientNo, 0u);
    EXPECT_TRUE(layer.m_ServiceMsg.data.empty());
  }
}

TEST(CallSignallingOut, DescriptionThatDoesNotConvertSendsNothing) {
  auto withoutConnection = std::make_shared<SdpSession>();
  withoutConnection->setUserName("-");
  withoutConnection->addMedia(SdpMedia());
  CallMsg answer = messageOf(CallMsg_User_200OK);
  answer.m_pData = withoutConnection;
  QVcallProtobufLayer layer;
  // The error is reported with the record still empty, so no half-built event can be sent.
  EXPECT_EQ(layer.EncodeCallEventProtobuf(1, answer), 171502);
  EXPECT_TRUE(layer.m_ServiceMsg.data.empty());

  // The same message with only its description exchanged now encodes, which pins the failure above
  // on the description.
  answer.m_pData = sendableDescription();
  QVcallProtobufLayer sent;
  ASSERT_EQ(sent.EncodeCallEventProtobuf(1, answer), 0);
  EXPECT_EQ(sentEvent(sent).sdp().audiomedia().port(), "7078");
}

}  // namespace

#include "servicecore/source/QVprotobuf/call/CallEvent.h"

#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/call/call_event_fixture.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(CallEvent, VoiceInviteCarriesItsCallTypeEvenZeroAndOnlyGivenTexts) {
  CallEventDataInner record;
  OutgoingCallEvent invite;
  invite.event = kCallInvite;
  invite.callId = "c";
  invite.called = "b";
  ASSERT_EQ(fillCallEvent(record, invite), 0);
  EXPECT_EQ(recordHex(record), "08 01 12 01 63 18 00 2a 01 62");

  invite.caller = "a";
  invite.disNumber = "a";
  invite.userData = "tel=1;nickname=n;";
  invite.callType = kVideoCall;
  CallEventDataInner full;
  ASSERT_EQ(fillCallEvent(full, invite), 0);
  EXPECT_EQ(recordHex(full), "08 01 12 01 63 18 01 2a 01 62 3a 01 61 42 01 61 6a 11 74 65 6c 3d 31 3b 6e 69 63 6b 6e 61 6d "
                             "65 3d 6e 3b");
}

TEST(CallEvent, EachEventTakesOnlyItsOwnFields) {
  OutgoingCallEvent given;
  given.callId = "c";
  given.callType = kVideoCall;
  given.caller = "a";
  given.called = "b";
  given.disNumber = "d";
  given.userData = "u";
  given.reason = 486;
  given.cause = "x";
  given.customData = "y";
  struct Case {
    uint32_t event;
    const char* bytes;
  } cases[] = {
      {kCallAlerting, "08 02 12 01 63 2a 01 62 3a 01 61 42 01 64"},
      {kCallRelease, "08 07 12 01 63 2a 01 62 3a 01 61 42 01 64"},
      {kCallCancel, "08 08 12 01 63 2a 01 62 3a 01 61 42 01 64"},
      {kCallRefusal, "08 0a 12 01 63 2a 01 62 3a 01 61 42 01 64 52 03 34 38 36"},
      {kCallInfo, "08 0b 12 01 63 2a 01 62 3a 01 61 52 01 78 72 01 79"},
      {kCallTrying, "08 0d 12 01 63 2a 01 62 3a 01 61 42 01 64"},
      {kCallProbeAnswer, "08 10 12 01 63 2a 01 62 3a 01 61 52 01 78"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    given.event = c.event;
    CallEventDataInner record;
    ASSERT_EQ(fillCallEvent(record, given), 0);
    EXPECT_EQ(recordHex(record), c.bytes);
  }
}

TEST(CallEvent, InformationAndProbeAnswerCarryEmptyTexts) {
  OutgoingCallEvent info;
  info.event = kCallInfo;
  info.callId = "c";
  info.caller = "a";
  info.called = "b";
  CallEventDataInner record;
  ASSERT_EQ(fillCallEvent(record, info), 0);
  EXPECT_EQ(recordHex(record), "08 0b 12 01 63 2a 01 62 3a 01 61 52 00 72 00");

  info.event = kCallProbeAnswer;
  CallEventDataInner unknownCall;
  ASSERT_EQ(fillCallEvent(unknownCall, info), 0);
  EXPECT_EQ(recordHex(unknownCall), "08 10 12 01 63 2a 01 62 3a 01 61 52 00");
}

TEST(CallEvent, EventsThisClientNeverSendsAreRefused) {
  for (uint32_t event : {0u, kCallProgress, 5u, 9u, 12u, 14u, kCallProbe, 17u}) {
    SCOPED_TRACE(event);
    CallEventDataInner record;
    OutgoingCallEvent outgoing;
    outgoing.event = event;
    outgoing.callId = "c";
    EXPECT_EQ(fillCallEvent(record, outgoing), kArgumentMissing);
    EXPECT_EQ(record.ByteSizeLong(), 0u);
  }
  CallEventDataInner record;
  OutgoingCallEvent noCallId;
  noCallId.event = kCallRelease;
  EXPECT_EQ(fillCallEvent(record, noCallId), kArgumentMissing);
}

TEST(CallEvent, DescriptionGoesWithInviteAlertingAnswerAckAndRelease) {
  for (uint32_t event = 0; event <= 17; ++event) {
    SCOPED_TRACE(event);
    const bool expected = event == kCallInvite || event == kCallAlerting || event == kCallAnswer ||
                          event == kCallAck || event == kCallRelease;
    EXPECT_EQ(carriesDescription(event), expected);
  }
}

TEST(CallEvent, RefusalReasonBothWays) {
  struct Sent {
    int32_t reason;
    const char* cause;
  } sent[] = {{0, "603"},      {486, "486"},      {999, "999"},      {1000, "603"},
              {1001, "1"},     {1603, "603"},     {-5, "603"},       {INT32_MAX, "647"},
              {INT32_MIN, "603"}};
  for (const auto& c : sent) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(refusalCause(c.reason), c.cause);
  }

  struct Received {
    const char* cause;  // null: absent
    int32_t reason;
  } received[] = {{nullptr, 0}, {"486", 486}, {" 486 busy", 486}, {"busy", 0}, {"", 0}, {"-3", -3}, {"+7", 7}};
  for (const auto& c : received) {
    SCOPED_TRACE(c.cause == nullptr ? "absent" : c.cause);
    CallEventDataInner record;
    if (c.cause != nullptr) {
      record.set_cause(c.cause);
    }
    EXPECT_EQ(refusalReason(record), c.reason);
  }
}

TEST(CallEvent, FieldSixteenHasATwoByteTag) {
  CallEventDataInner record;
  record.set_callevent(kCallInfo);
  record.set_callid("c");
  record.set_extranumber15(1);
  record.set_extratext16("x");
  EXPECT_EQ(recordHex(record), "08 0b 12 01 63 78 01 82 01 01 78");
}

TEST(CallEvent, FramedInAnEnvelopeOfType127) {
  CallEventDataInner record;
  OutgoingCallEvent release;
  release.event = kCallRelease;
  release.callId = "c";
  ASSERT_EQ(fillCallEvent(record, release), 0);
  ProtoFrameBuffer frame;
  ASSERT_EQ(frameCallEvent(frame, 9, record), 0);
  EXPECT_EQ(hex(frame.bytes()), "0c 08 7f 12 06 05 08 07 12 01 63 18 09");

  MsgLiteInner envelope;
  ASSERT_EQ(ProtoFrameBuffer::decodeMessage(&envelope, frame.data(), frame.length()), 0);
  CallEventDataInner received;
  ASSERT_EQ(decodeCallEvent(received, envelope.payload(), envelope.plainlen()), 0);
  EXPECT_EQ(received.callevent(), kCallRelease);
  EXPECT_EQ(received.calltype(), kVoiceCall);
}

TEST(CallEvent, AnIncompleteEventOrDescriptionIsNeverFramed) {
  struct Case {
    const char* name;
    void (*spoil)(CallEventDataInner&);
    int result;
  } cases[] = {
      {"no call id", [](CallEventDataInner& r) { r.clear_callid(); }, kCallEventCodingFailed},
      {"no event code", [](CallEventDataInner& r) { r.clear_callevent(); }, kCallEventCodingFailed},
      {"description without audio", [](CallEventDataInner& r) { r.mutable_sdp()->clear_audiomedia(); },
       kCallDescriptionNotSent},
      {"description without origin", [](CallEventDataInner& r) { r.mutable_sdp()->clear_origin(); },
       kCallDescriptionNotSent},
      {"attribute without name",
       [](CallEventDataInner& r) { r.mutable_sdp()->mutable_audioattrs(2)->clear_name(); }, kCallDescriptionNotSent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallEventDataInner record = offeredInvite();
    c.spoil(record);
    ProtoFrameBuffer frame;
    EXPECT_EQ(frameCallEvent(frame, 1, record), c.result);
    EXPECT_EQ(frame.length(), 0);
    EXPECT_EQ(frameHex(record), "error 171101");
  }
}

TEST(CallEvent, ReceivedPayloadsMissingRequiredFieldsAreRejected) {
  struct Case {
    const char* name;
    void (*spoil)(CallEventDataInner&);
  } cases[] = {
      {"no call id", [](CallEventDataInner& r) { r.clear_callid(); }},
      {"no event code", [](CallEventDataInner& r) { r.clear_callevent(); }},
      {"no origin", [](CallEventDataInner& r) { r.mutable_sdp()->clear_origin(); }},
      {"origin without address", [](CallEventDataInner& r) { r.mutable_sdp()->mutable_origin()->clear_address(); }},
      {"no audio media", [](CallEventDataInner& r) { r.mutable_sdp()->clear_audiomedia(); }},
      {"media without port", [](CallEventDataInner& r) { r.mutable_sdp()->mutable_audiomedia()->clear_port(); }},
      {"format without text",
       [](CallEventDataInner& r) { r.mutable_sdp()->mutable_audiomedia()->mutable_formats(1)->clear_format(); }},
      {"connection without address",
       [](CallEventDataInner& r) { r.mutable_sdp()->mutable_connection()->clear_address(); }},
      {"attribute without name", [](CallEventDataInner& r) { r.mutable_sdp()->mutable_audioattrs(0)->clear_name(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallEventDataInner sent = offeredInvite();
    c.spoil(sent);
    std::string unsent;
    EXPECT_EQ(writeFrame(sent, unsent), kFrameSerializeFailed);
    CallEventDataInner received;
    EXPECT_EQ(decodeCallEvent(received, framed(sent.SerializePartialAsString()), 0), kCallEventCodingFailed);
  }
  CallEventDataInner broken;
  EXPECT_EQ(decodeCallEvent(broken, bytes("05 08 01 12 09 63"), 0), kCallEventCodingFailed);
}

TEST(CallEvent, ReceivedInviteKeepsWhatItDoesNotKnow) {
  CallEventDataInner sent = offeredInvite();
  // field 100 in the origin line and in the event
  ASSERT_TRUE(sent.mutable_sdp()->mutable_origin()->MergeFromString(bytes("a0 06 07")));
  const std::string wire = sent.SerializeAsString() + bytes("a0 06 07");
  CallEventDataInner received;
  ASSERT_EQ(decodeRecord(received, wire), 0);
  EXPECT_FALSE(received.has_calltype());
  EXPECT_EQ(received.calltype(), kVoiceCall);
  EXPECT_EQ(recordHex(received), hex(wire));
}

}  // namespace

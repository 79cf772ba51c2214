/*
 * Pins how a call event becomes wire bytes and how it is read back. Sending wraps the record in a
 * length-prefixed payload, then in an envelope, then in a frame; receiving opens the envelope with
 * decodeMessage and hands its payload to decodeCallEvent. Both directions refuse a record that
 * lacks a required field, so the incomplete cases start from the complete invite of offeredInvite
 * and clear one field at a time. Expected bytes are spelled out in hex, so a changed field number
 * or wire type fails the comparison.
 */
#include "servicecore/source/QVprotobuf/call/CallEvent.h"

#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/call/call_event_fixture.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

// The number is read from the start of the text: leading spaces are skipped, a sign is accepted,
// and reading stops at the first other character, so " 486 busy" gives 486. An absent, empty or
// wordy cause gives 0, which callers therefore can't tell apart.
TEST(CallEvent, ARefusalsReasonIsTheNumberItsCauseBeginsWith) {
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

// A tag is the field number times 8 plus the wire type. Field 15 as a number is 120, one byte 78;
// field 16 as a text is 130, which no longer fits in seven bits and goes as 82 01.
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
  record.set_callevent(kCallRelease);
  record.set_callid("c");
  ProtoFrameBuffer frame;
  ASSERT_EQ(frameCallEvent(frame, 9, record), 0);
  // 0c counts the 12 bytes after it. 08 7f is type 127, 12 06 opens a six-byte payload, and 18 09
  // is the 9 passed to frameCallEvent. The payload has its own length in front: 05, then the five
  // bytes of the record.
  EXPECT_EQ(hex(frame.bytes()), "0c 08 7f 12 06 05 08 07 12 01 63 18 09");

  MsgLiteInner envelope;
  ASSERT_EQ(ProtoFrameBuffer::decodeMessage(&envelope, frame.data(), frame.length()), 0);
  CallEventDataInner received;
  ASSERT_EQ(decodeCallEvent(received, envelope.payload(), envelope.plainlen()), 0);
  EXPECT_EQ(received.callevent(), kCallRelease);
  // The call type was never set, so this is the field's default and not something the frame
  // carried.
  EXPECT_EQ(received.calltype(), kVoiceCall);
}

// The result tells which part was incomplete: the event itself, or the description inside it. In
// either case the frame must stay empty, so that no partial bytes can be sent.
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
    // A normal write checks required fields and refuses, so it can't produce the bad input for the
    // decoder.
    EXPECT_EQ(writeFrame(sent, unsent), kFrameSerializeFailed);
    CallEventDataInner received;
    // SerializePartialAsString skips the required-field check, which lets the incomplete record
    // reach decodeCallEvent.
    EXPECT_EQ(decodeCallEvent(received, framed(sent.SerializePartialAsString()), 0), kCallEventCodingFailed);
  }
  CallEventDataInner broken;
  // The length 5 is right, but the text field inside (12 09) announces nine bytes and only one
  // follows.
  EXPECT_EQ(decodeCallEvent(broken, bytes("05 08 01 12 09 63"), 0), kCallEventCodingFailed);
}

// Fields unknown to this schema must survive decoding and be written out again, both in the event
// and in a nested record.
TEST(CallEvent, ReceivedInviteKeepsWhatItDoesNotKnow) {
  CallEventDataInner sent = offeredInvite();
  // field 100 in the origin line and in the event
  ASSERT_TRUE(sent.mutable_sdp()->mutable_origin()->MergeFromString(bytes("a0 06 07")));
  // The tag a0 06 is 800, field 100 as a number, with value 7. It goes last because unknown fields
  // are written after the known ones; only then can the bytes match exactly after the round trip.
  const std::string wire = sent.SerializeAsString() + bytes("a0 06 07");
  CallEventDataInner received;
  ASSERT_EQ(decodeRecord(received, wire), 0);
  EXPECT_FALSE(received.has_calltype());
  EXPECT_EQ(received.calltype(), kVoiceCall);
  EXPECT_EQ(recordHex(received), hex(wire));
}

}  // namespace

#include "servicecore/source/QVprotobuf/login/Envelope.h"

#include "servicecore/source/QVprotobuf/login/Logout.pb.h"
#include "servicecore/source/QVprotobuf/login/MCMEventData.pb.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(Envelope, LogoutRequestCarriesTheWholeInnerFrame) {
  LogoutInner logout;
  fillLogout(logout, nullptr);
  ProtoFrameBuffer frame;
  ASSERT_EQ(frameRequest(frame, kLogoutType, 7, &logout), 0);
  // type 21, payload 02 0a 00, clientNo 7
  EXPECT_EQ(hex(frame.bytes()), "09 08 15 12 03 02 0a 00 18 07");

  MsgLiteInner envelope;
  ASSERT_EQ(decodeFrom(envelope, std::string(frame.bytes())), 0);
  EXPECT_EQ(hex(envelope.payload()), "02 0a 00");
}

TEST(Envelope, RequestWithoutInnerRecordHasNoPayload) {
  MsgLiteInner envelope;
  ASSERT_EQ(fillRequestEnvelope(envelope, 11, 4294967295u, nullptr), 0);
  EXPECT_FALSE(envelope.has_payload());
  EXPECT_EQ(frameHex(envelope), "08 08 0b 18 ff ff ff ff 0f");
}

TEST(Envelope, IncompleteInnerRecordIsACodingFailure) {
  MCMDataInner withoutEvent;
  ProtoFrameBuffer frame;
  EXPECT_EQ(frameRequest(frame, 126, 1, &withoutEvent), kRecordCodingFailed);
  EXPECT_EQ(frame.length(), 0);
}

TEST(Envelope, PayloadDecodesWithinPlainLength) {
  // A deciphered payload is the frame padded with zeros to a multiple of 8.
  const std::string padded = bytes("03 0a 01 41 00 00 00 00");
  struct Case {
    const char* name;
    uint32_t plainLen;
    int result;
  } cases[] = {
      {"no plain length: the frame ends at its own length", 0, 0},
      {"plain length of the frame", 4, 0},
      {"plain length past the payload is cut to it", 4000000000u, 0},
      {"plain length inside the frame", 3, kRecordCodingFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogoutInner logout;
    EXPECT_EQ(decodePayload(logout, padded, c.plainLen), c.result);
    if (c.result == 0) {
      EXPECT_EQ(logout.imei(), "A");
    }
  }
  LogoutInner logout;
  EXPECT_EQ(decodePayload(logout, "", 0), kRecordCodingFailed);
}

}  // namespace

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

#include "servicecore/source/QVprotobuf/login/AppleDeviceToken.pb.h"
#include "servicecore/source/QVprotobuf/login/Logout.pb.h"
#include "servicecore/source/QVprotobuf/login/MCMEventData.pb.h"
#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

#include <cstring>

namespace {

using namespace qvproto;

TEST(ProtoFrameBuffer, EmptyRecordFramesToOneZeroByte) {
  EXPECT_EQ(frameHex(MsgLiteInner()), "00");
}

TEST(ProtoFrameBuffer, PresentEmptyStringCostsTagAndZeroLength) {
  LogoutInner logout;
  logout.set_imei("");
  EXPECT_EQ(frameHex(logout), "02 0a 00");
}

TEST(ProtoFrameBuffer, BlockHoldsEightZeroBytesPastTheFrame) {
  AppleDeviceTokenInner token;
  token.set_devicetoken(std::string(64, 'f'));
  ProtoFrameBuffer frame;
  ASSERT_EQ(frame.encodeMessage(&token), 0);
  ASSERT_EQ(frame.length(), 67);
  EXPECT_EQ(hex(frame.bytes().substr(0, 3)), "42 0a 40");
  EXPECT_EQ(std::memcmp(frame.data() + 67, "\0\0\0\0\0\0\0\0", 8), 0);
}

TEST(ProtoFrameBuffer, ReframingKeepsNoStaleBytes) {
  // Small and large frames in turn, across the sizes kept without allocating.
  ProtoFrameBuffer frame;
  for (size_t tokenLength : {64, 0, 300, 10, 5000, 250, 0}) {
    SCOPED_TRACE(tokenLength);
    AppleDeviceTokenInner token;
    token.set_devicetoken(std::string(tokenLength, 'f'));
    ASSERT_EQ(frame.encodeMessage(&token), 0);
    EXPECT_EQ(frame.bytes().substr(frame.length() - static_cast<int32_t>(tokenLength)), token.devicetoken());
    EXPECT_EQ(std::memcmp(frame.data() + frame.length(), "\0\0\0\0\0\0\0\0", 8), 0);
  }
}

TEST(ProtoFrameBuffer, NullRecordIsRefusedAndLeavesTheFrame) {
  LogoutInner logout;
  logout.set_imei("");
  ProtoFrameBuffer frame;
  ASSERT_EQ(frame.encodeMessage(&logout), 0);
  EXPECT_EQ(frame.encodeMessage(nullptr), kFrameNullArgument);
  EXPECT_EQ(hex(frame.bytes()), "02 0a 00");
}

TEST(ProtoFrameBuffer, IncompleteRecordIsRefusedInsteadOfAborting) {
  MCMDataInner withoutEvent;
  withoutEvent.set_useraccount("u1");
  ProtoFrameBuffer frame;
  EXPECT_EQ(frame.encodeMessage(&withoutEvent), kFrameSerializeFailed);
  EXPECT_EQ(frame.length(), 0);

  MCMDataInner nestedIncomplete;
  nestedIncomplete.set_event(3);
  nestedIncomplete.add_msgdata()->set_msgcontent("hi");
  EXPECT_EQ(frame.encodeMessage(&nestedIncomplete), kFrameSerializeFailed);
}

TEST(ProtoFrameBuffer, FiveByteLengthPrefixForLargeRecords) {
  AppleDeviceTokenInner token;
  token.set_devicetoken(std::string(300, 'a'));  // record of 303 bytes: prefix af 02
  EXPECT_EQ(frameHex(token).substr(0, 14), "af 02 0a ac 02");
}

struct DecodeCase {
  const char* name;
  std::string input;
  int result;
};

TEST(ProtoFrameBuffer, DecodeResults) {
  const DecodeCase cases[] = {
      {"empty frame", bytes("00"), 0},
      {"frame followed by further bytes", bytes("02 0a 00 ff ff ff"), 0},
      {"declared length past the bytes, record ends cleanly", bytes("09 0a 01 41"), 0},
      {"ten-byte length keeps its low 32 bits", bytes("83 80 80 80 80 80 80 80 80 01 0a 01 41"), 0},
      {"ten length bytes with the top bit", bytes("ff ff ff ff ff ff ff ff ff ff"), kFrameLengthUnreadable},
      {"eleven length bytes with the top bit", bytes("ff ff ff ff ff ff ff ff ff ff ff 01"), kFrameLengthUnreadable},
      {"length cut short", bytes("80"), kFrameLengthUnreadable},
      {"zero tag inside the length", bytes("05 0a 01 41 00 0a"), kFrameEndedEarly},
      {"end-group tag inside the length", bytes("04 0a 00 0c 0a"), kFrameEndedEarly},
      {"string longer than the frame", bytes("03 0a 05 41"), kFrameParseFailed},
      {"wire type 7", bytes("01 0f"), kFrameParseFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogoutInner fresh;
    EXPECT_EQ(decodeFrom(fresh, c.input), c.result);
    // A record that already holds a field takes the merging road; the answers are the same.
    MsgLiteInner filled;
    filled.set_errorcode(200);
    EXPECT_EQ(decodeFrom(filled, c.input), c.result);
  }
}

TEST(ProtoFrameBuffer, DecodeRefusesMissingInput) {
  LogoutInner logout;
  const char one = 0;
  EXPECT_EQ(ProtoFrameBuffer::decodeMessage(&logout, &one, 0), kFrameNullArgument);
  EXPECT_EQ(ProtoFrameBuffer::decodeMessage(&logout, &one, -1), kFrameNullArgument);
  EXPECT_EQ(ProtoFrameBuffer::decodeMessage(&logout, nullptr, 1), kFrameNullArgument);
  EXPECT_EQ(ProtoFrameBuffer::decodeMessage(nullptr, &one, 1), kFrameNullArgument);
}

TEST(ProtoFrameBuffer, DecodeNeverReadsPastTheCount) {
  // The frame claims 3 bytes but only 2 are counted: the string's byte lies outside.
  const std::string data = bytes("03 0a 01 41");
  LogoutInner logout;
  EXPECT_EQ(ProtoFrameBuffer::decodeMessage(&logout, data.data(), 3), kFrameParseFailed);
}

TEST(ProtoFrameBuffer, MissingRequiredFieldFailsTheWholeRecord) {
  MCMDataInner record;
  // event 3 with one msgData element that lacks its msgType
  EXPECT_EQ(decodeFrom(record, bytes("06 08 03 32 02 12 00")), kFrameParseFailed);
}

TEST(ProtoFrameBuffer, DecodeMergesIntoTheGivenRecord) {
  LogoutInner logout;
  ASSERT_EQ(decodeFrom(logout, bytes("03 0a 01 41")), 0);
  MsgLiteInner envelope;
  envelope.set_type(29);
  ASSERT_EQ(decodeFrom(envelope, bytes("02 18 07")), 0);
  EXPECT_EQ(envelope.type(), 29u);
  EXPECT_EQ(envelope.clientno(), 7u);
}

TEST(ProtoFrameBuffer, UndeclaredEnvelopeFieldIsWrittenBackAfterFieldNine) {
  // type 19, field 10 (a string "xy"), then spare9 "s": field 10 arrives before 9.
  const std::string arriving = bytes("09 08 13 52 02 78 79 4a 01 73");
  MsgLiteInner envelope;
  ASSERT_EQ(decodeFrom(envelope, arriving), 0);
  EXPECT_EQ(envelope.type(), 19u);
  EXPECT_EQ(envelope.spare9(), "s");
  EXPECT_EQ(frameHex(envelope), "09 08 13 4a 01 73 52 02 78 79");
}

TEST(ProtoFrameBuffer, FieldWithAnotherWireTypeIsKeptAsUndeclared) {
  // field 1 (type, a varint) arriving length-delimited
  MsgLiteInner envelope;
  ASSERT_EQ(decodeFrom(envelope, bytes("04 0a 02 41 42")), 0);
  EXPECT_FALSE(envelope.has_type());
  EXPECT_EQ(frameHex(envelope), "04 0a 02 41 42");
}

// Undeclared groups nest; the parse stops them at 100 levels.
std::string nestedGroups(int depth) {
  std::string record;
  for (int i = 0; i < depth; ++i) record.push_back('\x53');  // start group, field 10
  for (int i = 0; i < depth; ++i) record.push_back('\x54');  // end group, field 10
  std::string frame;
  uint32_t size = static_cast<uint32_t>(record.size());
  while (size >= 0x80) {
    frame.push_back(static_cast<char>(size | 0x80));
    size >>= 7;
  }
  frame.push_back(static_cast<char>(size));
  return frame + record;
}

TEST(ProtoFrameBuffer, NestingIsLimitedToOneHundredLevels) {
  MsgLiteInner shallow;
  ASSERT_EQ(decodeFrom(shallow, nestedGroups(50)), 0);
  EXPECT_EQ(frameHex(shallow), hex(nestedGroups(50)));
  MsgLiteInner deep;
  EXPECT_EQ(decodeFrom(deep, nestedGroups(150)), kFrameParseFailed);
}

TEST(ProtoFrameBuffer, RecordsAnswerTheirBareTypeNames) {
  EXPECT_EQ(MsgLiteInner().GetTypeName(), "MsgLiteInner");
  EXPECT_EQ(LogoutInner().GetTypeName(), "LogoutInner");
  EXPECT_EQ(MCMDataInner().GetTypeName(), "MCMDataInner");
}

}  // namespace

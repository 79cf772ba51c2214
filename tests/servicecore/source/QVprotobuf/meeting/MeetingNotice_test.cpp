#include "servicecore/source/QVprotobuf/meeting/MeetingNotice.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/json_text.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(MeetingNotice, KindByEventCodeRange) {
  struct Case {
    uint32_t var;
    MeetingNoticeKind kind;
  } cases[] = {
      {201, MeetingNoticeKind::kInterphone}, {206, MeetingNoticeKind::kInterphone},
      {301, MeetingNoticeKind::kVoice},      {306, MeetingNoticeKind::kVoice},
      {601, MeetingNoticeKind::kVideo},      {609, MeetingNoticeKind::kVideo},
      {0, MeetingNoticeKind::kNone},         {200, MeetingNoticeKind::kNone},
      {207, MeetingNoticeKind::kNone},       {300, MeetingNoticeKind::kNone},
      {307, MeetingNoticeKind::kNone},       {600, MeetingNoticeKind::kNone},
      {610, MeetingNoticeKind::kNone},       {UINT32_MAX, MeetingNoticeKind::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.var);
    EXPECT_EQ(meetingNoticeKind(c.var), c.kind);
  }
}

TEST(MeetingNotice, EventCodeAloneGivesVarAlone) {
  SipMessageCmdDataInner record;
  ASSERT_EQ(decodeRecord(record, bytes("08 ad 02")), 0);
  EXPECT_EQ(record.var(), 301u);
  EXPECT_EQ(compact(meetingNoticeJson(record)), R"({"var":301})");
}

TEST(MeetingNotice, EveryKeyInOrderVideoStateCountedFromOne) {
  SipMessageCmdDataInner record;
  record.set_type(4);
  record.set_agentid("ag");
  record.set_callid("c");
  record.set_userdata("u");
  record.set_videosource("vs");
  record.set_videostate(0);
  record.set_roomid("r");
  record.set_forbid(0);
  record.set_chatroomid("cr");
  record.set_who("a,b,c");
  record.set_from("f");
  record.set_datecreated("d");
  record.set_interphoneid("i");
  record.set_receiver("re");
  record.set_sender("s");
  record.set_var(601);
  EXPECT_EQ(compact(meetingNoticeJson(record)),
            R"({"var":601,"sender":"s","receiver":"re","interphoneid":"i","datecreated":"d","from":"f",)"
            R"("who":"a,b,c","chatroomid":"cr","forbid":0,"roomid":"r","videostate":1,"videosource":"vs",)"
            R"("userdata":"u","callid":"c","agentid":"ag","type":4})");

  record.set_videostate(UINT32_MAX);
  EXPECT_NE(compact(meetingNoticeJson(record)).find(R"("videostate":4294967296)"), std::string::npos);
}

TEST(MeetingNotice, FieldsFromSixteenOnHaveTwoByteTagsAndStayOutOfTheJson) {
  SipMessageCmdDataInner record;
  record.set_var(202);
  record.set_type(1);
  record.set_extranumber17(2);
  record.set_extratext18("x");
  record.set_extratext19("y");
  record.set_extranumber20(3);
  record.set_extratext21("z");
  const std::string wire = "08 ca 01 80 01 01 88 01 02 92 01 01 78 9a 01 01 79 a0 01 03 aa 01 01 7a";
  EXPECT_EQ(recordHex(record), wire);
  SipMessageCmdDataInner parsed;
  ASSERT_EQ(decodeRecord(parsed, bytes(wire)), 0);
  EXPECT_EQ(parsed.extratext21(), "z");
  EXPECT_EQ(compact(meetingNoticeJson(parsed)), R"({"var":202,"type":1})");
}

TEST(MeetingNotice, EventCodeIsRequired) {
  // Everything but field 1: sender, who and video state.
  SipMessageCmdDataInner record;
  EXPECT_EQ(decodeRecord(record, bytes("12 01 73 3a 01 77 58 01")), kFrameParseFailed);
  SipMessageCmdDataInner empty;
  EXPECT_EQ(decodeRecord(empty, ""), kFrameParseFailed);
  EXPECT_EQ(recordHex(SipMessageCmdDataInner()), "error 171101");
}

TEST(MeetingNotice, UnknownFieldsSurviveButNeverReachTheJson) {
  const std::string wire = "08 c9 01 0d 01 02 03 04 b0 01 05";  // field 1 as fixed32 too, field 22
  SipMessageCmdDataInner record;
  ASSERT_EQ(decodeRecord(record, bytes(wire)), 0);
  EXPECT_EQ(recordHex(record), wire);
  EXPECT_EQ(compact(meetingNoticeJson(record)), R"({"var":201})");
}

}  // namespace

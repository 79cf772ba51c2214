/*
 * Pins the meeting requests to their exact protobuf bytes: a fill function copies plain arguments
 * into a record, recordHex turns the record into hex text, and the test compares that text with
 * the expected form. One test goes the other way and decodes bytes into a response. A key byte is
 * the field number times eight plus the wire type, so 08 opens field 1 as a number and 12 opens
 * field 2 as text, its length next. A fill returns 0, or kArgumentMissing when it refuses its
 * arguments.
 */
#include "servicecore/source/QVprotobuf/meeting/MeetingRoomRequests.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVprotobuf/meeting/CreateMultimediaMeetingResp.pb.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

// The two switches have opposite polarity on the wire. Field 7 carries autoClose, 1 for true and 2
// for false; field 8 carries autoDelete, 2 for true and 1 for false.
TEST(CreateMultimediaMeeting, SwitchesTravelAsOneAndTwo) {
  struct Case {
    const char* name;
    const char* password;
    const char* keywords;
    bool autoClose;
    bool autoDelete;
    std::string bytes;
  } cases[] = {
      {"both switches off", nullptr, "", false, false, "08 01 12 03 61 62 63 20 00 30 01 38 02 40 01"},
      {"both switches on", "", nullptr, true, true, "08 01 12 03 61 62 63 20 00 30 01 38 01 40 02"},
      {"password and keywords", "UFc=", "k", false, true,
       "08 01 12 03 61 62 63 1a 04 55 46 63 3d 20 00 2a 01 6b 30 01 38 02 40 02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CreateMultimediaMeetingInner record;
    // Field order differs from argument order: the 1 after the keywords lands in field 6 (30 01),
    // the 0 after it in field 4 (20 00). A null and an empty password or keywords alike leave
    // field 3 or 5 out.
    ASSERT_EQ(fillCreateMultimediaMeeting(record, 1, "abc", c.password, c.keywords, 1, 0, c.autoClose, c.autoDelete),
              0);
    EXPECT_EQ(recordHex(record), c.bytes);
  }
}

TEST(CreateMultimediaMeeting, NumbersGoUnchangedNameIsRequired) {
  CreateMultimediaMeetingInner record;
  ASSERT_EQ(fillCreateMultimediaMeeting(record, 0, "n", nullptr, nullptr, 0, -1, true, false), 0);
  // The -1 goes out as the unsigned 32-bit 4294967295, five varint bytes; a signed int32 field
  // would take ten. Zeros are written as well (08 00, 30 00).
  EXPECT_EQ(recordHex(record), "08 00 12 01 6e 20 ff ff ff ff 0f 30 00 38 01 40 01");

  CreateMultimediaMeetingInner unnamed;
  EXPECT_EQ(fillCreateMultimediaMeeting(unnamed, 1, "", "p", "k", 1, 0, true, true), kArgumentMissing);
  // A refused fill leaves nothing behind, although its other arguments were usable.
  EXPECT_EQ(unnamed.ByteSizeLong(), 0u);
}

TEST(CreateMultimediaMeetingResp, CarriesTheMeetingId) {
  CreateMultimediaMeetingRespInner record;
  ASSERT_EQ(decodeRecord(record, bytes("0a 03 61 62 63")), 0);
  EXPECT_EQ(record.meetingid(), "abc");
}

TEST(DismissMultimediaMeeting, TypeAndNumber) {
  DismissMultimediaMeetingInner record;
  ASSERT_EQ(fillDismissMultimediaMeeting(record, 2, "123"), 0);
  EXPECT_EQ(recordHex(record), "08 02 12 03 31 32 33");
  DismissMultimediaMeetingInner noNumber;
  EXPECT_EQ(fillDismissMultimediaMeeting(noNumber, 2, nullptr), kArgumentMissing);
}

TEST(DeleteMultimediaMeetingMember, VoipSwitchIsTwoWhenSet) {
  DeleteMultimediaMeetingMemberInner byPhone;
  ASSERT_EQ(fillDeleteMultimediaMeetingMember(byPhone, 2, "123", "a", false), 0);
  EXPECT_EQ(recordHex(byPhone), "08 02 12 03 31 32 33 1a 01 61 20 01");
  DeleteMultimediaMeetingMemberInner voip;
  ASSERT_EQ(fillDeleteMultimediaMeetingMember(voip, 2, "123", "a", true), 0);
  EXPECT_EQ(recordHex(voip), "08 02 12 03 31 32 33 1a 01 61 20 02");

  DeleteMultimediaMeetingMemberInner noMember;
  EXPECT_EQ(fillDeleteMultimediaMeetingMember(noMember, 2, "123", "", true), kArgumentMissing);
  DeleteMultimediaMeetingMemberInner noNumber;
  EXPECT_EQ(fillDeleteMultimediaMeetingMember(noNumber, 2, "", "a", true), kArgumentMissing);
}

TEST(InviteJoinChatRoom, MembersFromTheJsonList) {
  InviteJoinChatRoomInner record;
  ASSERT_EQ(fillInviteJoinChatRoom(record, "123",
                                   R"({"members":[{"useracc":"a","isvoip":1},{"useracc":"b","isvoip":1}]})", true,
                                   true, nullptr),
            0);
  // Field 1 is 1 without any argument asking for it. The two flags become fields 3 and 4, with 2
  // for true and 1 for false.
  EXPECT_EQ(recordHex(record), "08 01 12 03 31 32 33 18 02 20 02 2a 05 0a 01 61 10 02 2a 05 0a 01 62 10 02");
  // 2 + 5 + 2 + 2 bytes for fields 1 to 4, then 7 for each of the two members.
  EXPECT_EQ(record.ByteSizeLong(), 25u);

  InviteJoinChatRoomInner landing;
  ASSERT_EQ(fillInviteJoinChatRoom(landing, "123",
                                   R"({"members":[{"useracc":"a","isvoip":0},{"useracc":"b","isvoip":0}]})", false,
                                   true, "u"),
            0);
  EXPECT_EQ(recordHex(landing), "08 01 12 03 31 32 33 18 01 20 02 2a 05 0a 01 61 10 01 2a 05 0a 01 62 10 01 32 01 75");
}

TEST(InviteJoinChatRoom, AccountKindOfEachEntry) {
  InviteJoinChatRoomInner record;
  // Nine entries go in and seven come out: the one without useracc and the one whose useracc is a
  // number are skipped, and the rest keep their order. Only 0 and "0" give kind 1; false or a
  // missing isvoip gives 2.
  ASSERT_EQ(fillInviteJoinChatRoom(record, "1",
                                   R"({"members":[{"useracc":"n0","isvoip":0},{"useracc":"t0","isvoip":"0"},)"
                                   R"({"isvoip":0},{"useracc":"n1","isvoip":1},{"useracc":"t1","isvoip":"1"},)"
                                   R"({"useracc":"f","isvoip":false},{"useracc":"none"},{"useracc":7},)"
                                   R"({"useracc":"last","isvoip":0}]})",
                                   true, true, ""),
            0);
  struct Expected {
    const char* account;
    uint32_t isVoIP;
  } expected[] = {{"n0", 1}, {"t0", 1}, {"n1", 2}, {"t1", 2}, {"f", 2}, {"none", 2}, {"last", 1}};
  // Must stop the test on a mismatch, since the loop indexes expected by the record's own count.
  ASSERT_EQ(record.members_size(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < record.members_size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record.members(i).useracc(), expected[i].account);
    EXPECT_EQ(record.members(i).isvoip(), expected[i].isVoIP);
  }
  EXPECT_FALSE(record.has_userdata());
}

TEST(InviteJoinChatRoom, Refusals) {
  struct Case {
    const char* name;
    const char* meetingNo;
    const char* members;
  } cases[] = {
      {"no meeting number", "", R"({"members":[{"useracc":"a"}]})"},
      {"no member text", "1", nullptr},
      {"not JSON", "1", "members: a, b"},
      {"no members array", "1", R"({"member":[{"useracc":"a"}]})"},
      {"members not an array", "1", R"({"members":{"useracc":"a"}})"},
      {"nobody with an account", "1", R"({"members":[{"isvoip":0}]})"},
      {"an array at the top", "1", R"([{"useracc":"a"}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InviteJoinChatRoomInner record;
    EXPECT_EQ(fillInviteJoinChatRoom(record, c.meetingNo, c.members, true, true, nullptr), kArgumentMissing);
    EXPECT_EQ(record.ByteSizeLong(), 0u);
  }
}

}  // namespace

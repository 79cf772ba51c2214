#include "servicecore/source/QVprotobuf/meeting/MeetingAnswersJson.h"

#include "tests/servicecore/source/QVprotobuf/login/json_text.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(MeetingListJson, RoomsInOrderWithTheirPresentFields) {
  GetMeetingListRespInner record;
  ASSERT_EQ(decodeRecord(record, bytes("0a 05 0a 01 31 38 03")), 0);
  ASSERT_EQ(record.meetings_size(), 1);
  EXPECT_EQ(record.meetings(0).meetingid(), "1");
  EXPECT_EQ(record.meetings(0).joined(), 3u);

  MeetingRoomInner* full = record.add_meetings();
  full->set_joined(0);
  full->set_keywords("k");
  full->set_validate(2);
  full->set_square(5);
  full->set_creator("app0001$8001");
  full->set_name("n");
  full->set_meetingid("2");
  EXPECT_EQ(compactOrNothing(meetingListJson(record)),
            R"({"meetings":[{"meetingid":"1","joined":3},{"meetingid":"2","name":"n","creator":"app0001$8001",)"
            R"("square":5,"validate":2,"keywords":"k","joined":0}]})");

  GetMeetingListRespInner none;
  ASSERT_EQ(decodeRecord(none, ""), 0);
  EXPECT_EQ(compactOrNothing(meetingListJson(none)), "nothing");
}

TEST(MeetingMembersJson, PrefixBeforeMembersAndNoCarriedExtras) {
  GetMeetingMembersRespInner record;
  ASSERT_EQ(decodeRecord(record, bytes("0a 05 0a 01 6d 10 01 12 02 61 62")), 0);
  ASSERT_EQ(record.members_size(), 1);
  EXPECT_EQ(record.members(0).member(), "m");
  EXPECT_EQ(record.members(0).type(), 1u);
  EXPECT_EQ(record.voipprefix(), "ab");
  EXPECT_EQ(compactOrNothing(meetingMembersJson(record)), R"({"voipprefix":"ab","members":[{"member":"m","type":1}]})");
}

TEST(MeetingMembersJson, EntriesWithFieldsFiveToSevenKeepThem) {
  // member "v" with videoState 1, videoSource "s", and fields 5 to 7
  const std::string wire = "0a 10 0a 01 76 18 01 22 01 73 2a 01 78 30 09 3a 01 79";
  GetMeetingMembersRespInner record;
  ASSERT_EQ(decodeRecord(record, bytes(wire)), 0);
  EXPECT_EQ(recordHex(record), wire);
  EXPECT_EQ(compactOrNothing(meetingMembersJson(record)),
            R"({"members":[{"member":"v","videostate":1,"videosource":"s"}]})");
}

TEST(MeetingMembersJson, PrefixWithoutMembersIsNotPassedOn) {
  GetMeetingMembersRespInner meeting;
  meeting.set_voipprefix("ab");
  EXPECT_EQ(compactOrNothing(meetingMembersJson(meeting)), "nothing");
  GetInterphoneMembersRespInner interphone;
  interphone.set_voipprefix("ab");
  EXPECT_EQ(compactOrNothing(interphoneMembersJson(interphone)), "nothing");
}

TEST(InterphoneMembersJson, MembersInAnswerOrder) {
  GetInterphoneMembersRespInner record;
  InterphoneMemberInner* holder = record.add_members();
  holder->set_online(2);
  holder->set_mic(2);
  holder->set_type(1);
  holder->set_member("ab$1");
  InterphoneMemberInner* quiet = record.add_members();
  quiet->set_member("2");
  EXPECT_EQ(quiet->mic(), 0u);
  record.set_voipprefix("ab");
  EXPECT_EQ(compactOrNothing(interphoneMembersJson(record)),
            R"({"voipprefix":"ab","members":[{"member":"ab$1","mic":2,"online":2,"type":1},{"member":"2"}]})");

  GetInterphoneMembersRespInner parsed;
  ASSERT_EQ(decodeRecord(parsed, record.SerializeAsString()), 0);
  ASSERT_EQ(parsed.members_size(), 2);
  EXPECT_EQ(parsed.members(0).member(), "ab$1");
  EXPECT_EQ(parsed.members(1).member(), "2");
}

}  // namespace

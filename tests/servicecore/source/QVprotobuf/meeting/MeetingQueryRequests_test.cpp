#include "servicecore/source/QVprotobuf/meeting/MeetingQueryRequests.h"

#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVprotobuf/meeting/SetConfUserState.pb.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(GetMeetingList, KeywordsOnlyWhenGiven) {
  struct Case {
    int32_t meetingType;
    const char* keywords;
    std::string bytes;
  } cases[] = {
      {2, "abc", "08 02 12 03 61 62 63"},
      {2, nullptr, "08 02"},
      {2, "", "08 02"},
      {0, nullptr, "08 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    GetMeetingListInner record;
    fillGetMeetingList(record, c.meetingType, c.keywords);
    EXPECT_EQ(recordHex(record), c.bytes);
  }
}

TEST(GetMeetingMembers, TypeAndNumber) {
  GetMeetingMembersInner record;
  ASSERT_EQ(fillGetMeetingMembers(record, 2, "123"), 0);
  EXPECT_EQ(recordHex(record), "08 02 12 03 31 32 33");
  GetMeetingMembersInner noNumber;
  EXPECT_EQ(fillGetMeetingMembers(noNumber, 2, ""), kArgumentMissing);
  EXPECT_EQ(noNumber.ByteSizeLong(), 0u);
}

TEST(PublishVideo, SameRecordForBothTypesOnlyTheEnvelopeDiffers) {
  PublishVideoInner record;
  ASSERT_EQ(fillPublishVideo(record, "m1"), 0);
  EXPECT_EQ(recordHex(record), "0a 02 6d 31");
  ProtoFrameBuffer publish;
  ASSERT_EQ(frameRequest(publish, kPublishVideoType, 1, &record), 0);
  ProtoFrameBuffer unpublish;
  ASSERT_EQ(frameRequest(unpublish, kUnpublishVideoType, 1, &record), 0);
  EXPECT_EQ(hex(publish.bytes()), "0b 08 39 12 05 04 0a 02 6d 31 18 01");
  EXPECT_EQ(hex(unpublish.bytes()), "0b 08 3a 12 05 04 0a 02 6d 31 18 01");

  PublishVideoInner noNumber;
  EXPECT_EQ(fillPublishVideo(noNumber, nullptr), kArgumentMissing);
  EXPECT_EQ(fillPublishVideo(noNumber, ""), kArgumentMissing);
}

TEST(SetConfUserState, AllSixFieldsBothWays) {
  SetConfUserStateInner record;
  record.set_extratext6("f");
  record.set_extratext5("e");
  record.set_extratext4("d");
  record.set_extranumber3(3);
  record.set_extratext2("b");
  record.set_extranumber1(1);
  const std::string wire = "08 01 12 01 62 18 03 22 01 64 2a 01 65 32 01 66";
  EXPECT_EQ(recordHex(record), wire);
  SetConfUserStateInner parsed;
  ASSERT_EQ(decodeRecord(parsed, bytes(wire)), 0);
  EXPECT_EQ(parsed.extranumber3(), 3u);
  EXPECT_EQ(parsed.extratext6(), "f");
  parsed.Clear();
  EXPECT_EQ(recordHex(parsed), "");
}

}  // namespace

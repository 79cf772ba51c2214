/*
 * Pins how the server's group answers are decoded and turned into JSON for the client. Wire bytes
 * go through decodeRecord into a record, and a JSON function then writes the fields that are
 * present, in a fixed key order that follows neither field numbers nor the order of setting. List
 * answers without entries give no JSON at all, which compactOrNothing shows as "nothing", while a
 * single empty record still gives an object. Defaults returned by getters must not leak into the
 * JSON as if they had been received.
 */
#include "servicecore/source/QVprotobuf/group/GroupAnswersJson.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/json_text.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(CreateGroupResp, CarriesTheNewGroupId) {
  CreateGroupRespInner record;
  ASSERT_EQ(decodeRecord(record, bytes("0a 01 67")), 0);
  EXPECT_EQ(record.groupid(), "g");
}

TEST(GetOwnerGroupsResp, EachElementIsParsedWithinItsLength) {
  GetOwnerGroupsRespInner wrongType;
  // The two-byte element holds field 1 as a number, but the group id is a text. The element still
  // counts as a group, with its id absent and the odd bytes kept as unknown.
  ASSERT_EQ(decodeRecord(wrongType, bytes("0a 02 08 01")), 0);
  ASSERT_EQ(wrongType.groups_size(), 1);
  EXPECT_FALSE(wrongType.groups(0).has_groupid());
  EXPECT_EQ(recordHex(wrongType.groups(0)), "08 01");

  GetOwnerGroupsRespInner twoEmpty;
  // Elements of length 0 are real entries, not padding.
  ASSERT_EQ(decodeRecord(twoEmpty, bytes("0a 00 0a 00")), 0);
  EXPECT_EQ(twoEmpty.groups_size(), 2);

  GetOwnerGroupsRespInner pastTheEnd;
  // The element announces five bytes and only three follow.
  EXPECT_EQ(decodeRecord(pastTheEnd, bytes("0a 05 0a 01 67")), kFrameParseFailed);
  GetOwnerGroupsRespInner endsInside;
  // The element's three bytes are an empty group id and then a zero tag, which stops the inner
  // parse before the announced length is used up.
  EXPECT_EQ(decodeRecord(endsInside, bytes("0a 03 0a 00 00")), kFrameParseFailed);
}

// Absent means 1, not 0, so code that needs to know whether the state was sent must ask
// has_speakstate. Clear goes back to 1 as well.
TEST(QueryGroupMemberCardResp, SpeakingStateReadsOneWhenAbsent) {
  QueryGroupMemberCardRespInner record;
  ASSERT_EQ(decodeRecord(record, bytes("0a 01 6d")), 0);
  EXPECT_FALSE(record.has_speakstate());
  EXPECT_EQ(record.speakstate(), 1u);
  record.set_speakstate(5);
  record.Clear();
  EXPECT_EQ(record.speakstate(), 1u);
}

// The discussion flag is the one key written even when its field is absent. It is a boolean that
// is true only for exactly 1, so 2 reads as false, while the notice flag is passed on as the
// number received.
TEST(GroupDetailJson, DiscussionFlagIsAlwaysThere) {
  struct Case {
    const char* name;
    std::string record;
    const char* json;
  } cases[] = {
      {"no field", "", R"({"isDiscuss":false})"},
      {"discussion flag 2", "70 02", R"({"isDiscuss":false})"},
      {"discussion flag 1", "70 01", R"({"isDiscuss":true})"},
      {"one notice flag", "50 02", R"({"isNotice":2,"isDiscuss":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GetGroupDetailRespInner record;
    ASSERT_EQ(decodeRecord(record, bytes(c.record)), 0);
    EXPECT_EQ(compact(groupDetailJson(record)), c.json);
  }
}

TEST(GroupDetailJson, KeysInTheClientsOrderRemarkInBase64) {
  GetGroupDetailRespInner record;
  record.set_owner("o");
  record.set_name(R"(a"b\)");
  record.set_type(1);
  record.set_province("p");
  record.set_city("c");
  record.set_scope(2);
  record.set_declared("d");
  record.set_createdate("2015");
  record.set_numbers(9);
  record.set_isnotice(1);
  record.set_permission(3);
  // The explicit length 3 is needed because the text contains a zero byte, which would otherwise
  // end it after "r". The bytes 72 00 22 become "cgAi" in Base64, so neither the zero nor the
  // quote reaches the JSON; the name is sent as plain text and has its quote and backslash escaped
  // instead.
  record.set_remark(std::string("r\0\"", 3));
  record.set_apple(2);
  record.set_isdiscuss(1);
  EXPECT_EQ(compact(groupDetailJson(record)),
            R"({"createdate":"2015","declared":"d","name":"a\"b\\","owner":"o","type":1,"province":"p",)"
            R"("city":"c","remark":"cgAi","scope":2,"numbers":9,"isNotice":1,"apple":2,"permission":3,)"
            R"("isDiscuss":true})");
}

TEST(OwnGroupsJson, EveryGroupInOrderWithItsDiscussionFlag) {
  GetOwnerGroupsRespInner record;
  GroupSimpleInfo* first = record.add_groups();
  // The fields are set roughly backwards, so the expected key order can only come from
  // ownGroupsJson.
  first->set_isdiscuss(1);
  first->set_createdate("t");
  first->set_numbers(4);
  first->set_scope(1);
  first->set_isnotice(2);
  first->set_permission(1);
  first->set_owner("o");
  first->set_name("n");
  first->set_groupid("g1");
  record.add_groups()->set_groupid("g2");
  // A group without an id is still listed, and its flag of 2 gives false.
  record.add_groups()->set_isdiscuss(2);
  EXPECT_EQ(compactOrNothing(ownGroupsJson(record)),
            R"({"groups":[{"groupId":"g1","name":"n","owner":"o","permission":1,"isNotice":2,"scope":1,)"
            R"("numbers":4,"createdate":"t","isDiscuss":true},{"groupId":"g2","isDiscuss":false},)"
            R"({"isDiscuss":false}]})");
  EXPECT_EQ(compactOrNothing(ownGroupsJson(GetOwnerGroupsRespInner())), "nothing");
}

TEST(SearchGroupsJson, EntriesKeepThePayloadOrder) {
  // "g1" with every field; one entry with numbers only; "g3"
  SearchGroupsRespInner record;
  // The first element is 0x13 = 19 bytes long. Numbers (30 05) come before scope (38 02) on the
  // wire, but the JSON puts scope first.
  ASSERT_EQ(decodeRecord(record, bytes("0a 13 0a 02 67 31 12 01 6e 1a 01 6f 20 01 2a 01 64 30 05 38 02"
                                       " 0a 02 30 07 0a 04 0a 02 67 33")),
            0);
  ASSERT_EQ(record.groups_size(), 3);
  // Getters give "" and 0 for fields that were not sent; the JSON leaves those keys out, so this
  // entry is just {"numbers":7}.
  EXPECT_EQ(record.groups(1).groupid(), "");
  EXPECT_EQ(record.groups(1).permission(), 0u);
  EXPECT_EQ(compactOrNothing(searchGroupsJson(record)),
            R"({"groups":[{"groupId":"g1","name":"n","owner":"o","permission":1,"declared":"d","scope":2,)"
            R"("numbers":5},{"numbers":7},{"groupId":"g3"}]})");

  SearchGroupsRespInner none;
  ASSERT_EQ(decodeRecord(none, ""), 0);
  EXPECT_EQ(none.groups_size(), 0);
  // An empty payload decodes without error, and only the JSON step reports that there is nothing
  // to show.
  EXPECT_EQ(compactOrNothing(searchGroupsJson(none)), "nothing");
}

TEST(GroupMembersJson, GroupIdThenMembersInOrder) {
  // group "g"; member "m1" named "N" with role 2; member "m2" with speakState 0 and sex 1
  GetGroupMembersRespInner record;
  ASSERT_EQ(decodeRecord(record, bytes("0a 01 67 12 09 0a 02 6d 31 12 01 4e 20 02 12 08 0a 02 6d 32 18 00 28 01")),
            0);
  ASSERT_EQ(record.members_size(), 2);
  // The first member's state was not sent and reads as the default 1, so its JSON has no
  // speakState. The second sent an explicit 0, which does appear.
  EXPECT_EQ(record.members(0).speakstate(), 1u);
  EXPECT_EQ(record.members(0).sex(), 0u);
  EXPECT_EQ(record.members(1).role(), 0u);
  // The key is "groupid" here, in lower case, but "groupId" in the group lists.
  EXPECT_EQ(compactOrNothing(groupMembersJson(record)),
            R"({"groupid":"g","members":[{"nickName":"N","member":"m1","role":2},)"
            R"({"member":"m2","speakState":0,"sex":1}]})");

  GetGroupMembersRespInner noMembers;
  noMembers.set_groupid("g");
  // A group id alone isn't enough: without members there is no JSON.
  EXPECT_EQ(compactOrNothing(groupMembersJson(noMembers)), "nothing");
}

TEST(MemberCardJson, KeysInTheClientsOrder) {
  QueryGroupMemberCardRespInner record;
  record.set_member("m");
  record.set_groupid("g");
  record.set_display("d");
  record.set_phone("p");
  record.set_mail("@");
  record.set_remark("r");
  record.set_speakstate(1);
  record.set_role(3);
  record.set_sex(2);
  EXPECT_EQ(compact(memberCardJson(record)),
            R"({"display":"d","groupid":"g","mail":"@","member":"m","phone":"p","remark":"r","speakState":1,)"
            R"("role":3,"sex":2})");
  // An empty card still gives an object, unlike the list answers.
  EXPECT_EQ(compact(memberCardJson(QueryGroupMemberCardRespInner())), "{}");
}

}  // namespace

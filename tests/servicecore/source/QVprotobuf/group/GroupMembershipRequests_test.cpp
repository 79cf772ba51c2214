/*
 * Pins the requests around joining, inviting, searching and removing members. Each fill function
 * copies its arguments into a record, which is then compared as hex, or refuses with
 * kArgumentMissing when a required id is missing. A null account is not refused: it is sent as an
 * empty text. Empty optional texts are treated differently from request to request, so each rule
 * is checked where it applies.
 */
#include "servicecore/source/QVprotobuf/group/GroupMembershipRequests.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

// Members are a repeated field 4, one 22 tag per account. Order and duplicates are kept, so A, B,
// A goes out as three entries. A null reason is left out, while an empty one is sent as 1a 00.
TEST(InviteJoinGroup, MembersAreOneFieldEachInTheCallersOrder) {
  const char* members[] = {"b", "c"};
  InviteJoinGroupInner record;
  ASSERT_EQ(fillInviteJoinGroup(record, "a", "g1", nullptr, members, 2, 1), 0);
  EXPECT_EQ(recordHex(record), "0a 01 61 12 02 67 31 22 01 62 22 01 63 28 01");

  const char* repeated[] = {"A", "B", "A"};
  InviteJoinGroupInner withRepeats;
  ASSERT_EQ(fillInviteJoinGroup(withRepeats, "a", "g1", "", repeated, 3, 2), 0);
  EXPECT_EQ(recordHex(withRepeats), "0a 01 61 12 02 67 31 1a 00 22 01 41 22 01 42 22 01 41 28 02");
}

// Mode 0 must be sent as 28 00 and not dropped as if it were unset.
TEST(InviteJoinGroup, ConfirmationModeGoesUnchanged) {
  const char* members[] = {"b"};
  InviteJoinGroupInner record;
  ASSERT_EQ(fillInviteJoinGroup(record, nullptr, "g", nullptr, members, 1, 0), 0);
  EXPECT_EQ(recordHex(record), "0a 00 12 01 67 22 01 62 28 00");
}

// The count decides how much of the array is used, so 0 or less is refused even when accounts are
// there.
TEST(InviteJoinGroup, Refusals) {
  const char* members[] = {"b", "c"};
  const char* withNull[] = {"b", nullptr};
  struct Case {
    const char* name;
    const char* groupId;
    const char* const* members;
    int32_t count;
  } cases[] = {
      {"no group id", nullptr, members, 2},
      {"empty group id", "", members, 2},
      {"no member array", "g", nullptr, 2},
      {"count 0 with accounts in the array", "g", members, 0},
      {"negative count", "g", members, -3},
      {"a null account", "g", withNull, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InviteJoinGroupInner record;
    EXPECT_EQ(fillInviteJoinGroup(record, "a", c.groupId, "why", c.members, c.count, 1), kArgumentMissing);
    // In the last case the null follows a valid account, which must not remain in the record
    // either.
    EXPECT_EQ(record.ByteSizeLong(), 0u);
  }
}

// An empty reason is dropped here, although fillInviteJoinGroup sends it.
TEST(JoinGroup, ReasonOnlyWhenNotEmpty) {
  JoinGroupInner record;
  ASSERT_EQ(fillJoinGroup(record, "a", "g", ""), 0);
  EXPECT_EQ(recordHex(record), "0a 01 61 12 01 67");
  JoinGroupInner withReason;
  ASSERT_EQ(fillJoinGroup(withReason, "a", "g", "hi"), 0);
  EXPECT_EQ(recordHex(withReason), "0a 01 61 12 01 67 1a 02 68 69");
  JoinGroupInner noGroup;
  EXPECT_EQ(fillJoinGroup(noGroup, "a", "", "hi"), kArgumentMissing);
}

// 0 is one of the possible answers, so it has to reach the server as 20 00.
TEST(ConfirmJoinGroup, AnswerZeroIsSent) {
  ConfirmJoinGroupInner record;
  ASSERT_EQ(fillConfirmJoinGroup(record, "a", "g", "m", 0), 0);
  EXPECT_EQ(recordHex(record), "0a 01 61 12 01 67 1a 01 6d 20 00");
  ConfirmJoinGroupInner noMember;
  EXPECT_EQ(fillConfirmJoinGroup(noMember, "a", "g", "", 1), kArgumentMissing);
  EXPECT_EQ(noMember.ByteSizeLong(), 0u);
}

// Field 1 holds the group here, where the neighbouring requests put the account.
TEST(ConfirmInviteJoinGroup, GroupFirstAndNoAccount) {
  ConfirmInviteJoinGroupInner record;
  ASSERT_EQ(fillConfirmInviteJoinGroup(record, "g", "i", 2), 0);
  EXPECT_EQ(recordHex(record), "0a 01 67 12 01 69 18 02");
  ConfirmInviteJoinGroupInner noInvitor;
  EXPECT_EQ(fillConfirmInviteJoinGroup(noInvitor, "g", nullptr, 2), kArgumentMissing);
}

// The type is field 2 and the words field 3. Empty words are sent as 1a 00 and null ones left out,
// and a type of 0 is still sent. No argument is required.
TEST(SearchGroups, NumberBeforeTheWords) {
  SearchGroupsInner bare;
  bare.set_searchtype(2);
  EXPECT_EQ(recordHex(bare), "10 02");

  SearchGroupsInner record;
  fillSearchGroups(record, "a", 2, "");
  EXPECT_EQ(recordHex(record), "0a 01 61 10 02 1a 00");
  SearchGroupsInner noWords;
  fillSearchGroups(noWords, nullptr, 0, nullptr);
  EXPECT_EQ(recordHex(noWords), "0a 00 10 00");
}

// The field is a list on the wire, but fillDeleteGroupMember takes a single account and writes a
// list of one.
TEST(DeleteGroupMember, ExactlyOneMember) {
  DeleteGroupMemberInner record;
  ASSERT_EQ(fillDeleteGroupMember(record, "a", "g", "m"), 0);
  EXPECT_EQ(recordHex(record), "0a 01 61 12 01 67 1a 01 6d");
  DeleteGroupMemberInner noMember;
  EXPECT_EQ(fillDeleteGroupMember(noMember, "a", "g", ""), kArgumentMissing);
  EXPECT_EQ(noMember.ByteSizeLong(), 0u);
}

// Without the fill function the record takes several members, or none, in which case it encodes to
// no bytes.
TEST(DeleteGroupMember, ListKeepsItsOrderBothWays) {
  DeleteGroupMemberInner record;
  record.add_members("x");
  record.add_members("y");
  EXPECT_EQ(recordHex(record), "1a 01 78 1a 01 79");
  DeleteGroupMemberInner parsed;
  ASSERT_EQ(decodeRecord(parsed, bytes("1a 01 78 1a 01 79")), 0);
  ASSERT_EQ(parsed.members_size(), 2);
  EXPECT_EQ(parsed.members(0), "x");
  EXPECT_EQ(parsed.members(1), "y");

  EXPECT_EQ(recordHex(DeleteGroupMemberInner()), "");
}

}  // namespace

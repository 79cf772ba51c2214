#include "servicecore/source/QVprotobuf/group/MemberAdminRequests.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(ModifyMemberCard, GroupFirstThenMemberThenWhatIsGiven) {
  ModifyMemberCardInner bare;
  ASSERT_EQ(fillModifyMemberCard(bare, "m1", nullptr, nullptr, nullptr, nullptr, "g1"), 0);
  EXPECT_EQ(recordHex(bare), "0a 02 67 31 12 02 6d 31");

  ModifyMemberCardInner emptyRemark;
  ASSERT_EQ(fillModifyMemberCard(emptyRemark, "m1", nullptr, nullptr, nullptr, "", "g1"), 0);
  EXPECT_EQ(recordHex(emptyRemark), "0a 02 67 31 12 02 6d 31 32 00");

  ModifyMemberCardInner full;
  ASSERT_EQ(fillModifyMemberCard(full, "m", "d", "t", "@", "r", "g"), 0);
  EXPECT_EQ(recordHex(full), "0a 01 67 12 01 6d 1a 01 64 22 01 74 2a 01 40 32 01 72");
}

TEST(ModifyMemberCard, MemberAndGroupAreRequired) {
  ModifyMemberCardInner noMember;
  EXPECT_EQ(fillModifyMemberCard(noMember, "", "d", "t", "@", "r", "g"), kArgumentMissing);
  EXPECT_EQ(noMember.ByteSizeLong(), 0u);
  ModifyMemberCardInner noGroup;
  EXPECT_EQ(fillModifyMemberCard(noGroup, "m", "d", "t", "@", "r", nullptr), kArgumentMissing);
}

TEST(ForbidMemberSpeak, AccountAlwaysStateAlwaysEvenZero) {
  ForbidMemberSpeakInner record;
  ASSERT_EQ(fillForbidMemberSpeak(record, nullptr, "g", "m", 0), 0);
  EXPECT_EQ(recordHex(record), "0a 00 12 01 67 1a 01 6d 20 00");

  ForbidMemberSpeakInner negative;
  ASSERT_EQ(fillForbidMemberSpeak(negative, "a", "g", "m", -1), 0);
  EXPECT_EQ(recordHex(negative), "0a 01 61 12 01 67 1a 01 6d 20 ff ff ff ff 0f");

  ForbidMemberSpeakInner noMember;
  EXPECT_EQ(fillForbidMemberSpeak(noMember, "a", "g", "", 1), kArgumentMissing);
}

TEST(SetGroupMemberRole, TwoRolesOnly) {
  struct Case {
    int32_t requested;
    uint32_t sent;
  } cases[] = {{3, 3}, {7, 3}, {INT32_MAX, 3}, {2, 2}, {1, 2}, {0, 2}, {-1, 2}, {INT32_MIN, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    SetGroupMemberRoleInner record;
    ASSERT_EQ(fillSetGroupMemberRole(record, "g1", "m", c.requested), 0);
    EXPECT_EQ(record.role(), c.sent);
  }
  SetGroupMemberRoleInner record;
  ASSERT_EQ(fillSetGroupMemberRole(record, "g1", "m", 2), 0);
  EXPECT_EQ(recordHex(record), "0a 02 67 31 12 01 6d 18 02");

  SetGroupMemberRoleInner noMember;
  EXPECT_EQ(fillSetGroupMemberRole(noMember, "g1", nullptr, 2), kArgumentMissing);
}

TEST(SetGroupMessageRule, FlagsGoUnchanged) {
  SetGroupMessageRuleInner on;
  ASSERT_EQ(fillSetGroupMessageRule(on, "g", 1, 1), 0);
  EXPECT_EQ(recordHex(on), "0a 01 67 10 01 18 01");
  SetGroupMessageRuleInner off;
  ASSERT_EQ(fillSetGroupMessageRule(off, "g", 2, 2), 0);
  EXPECT_EQ(recordHex(off), "0a 01 67 10 02 18 02");
  EXPECT_EQ(off.GetTypeName(), "SetGroupMessageRuleInner");

  SetGroupMessageRuleInner noGroup;
  EXPECT_EQ(fillSetGroupMessageRule(noGroup, "", 1, 1), kArgumentMissing);
}

}  // namespace
